/*
 * Turns pin numbers into the names and number runs that the views print. pin_name hands back a
 * name and its polarity apart, and signal_name, through which the listed names go, joins them
 * again with a "/".
 */
#include "reports/pin_names.h"

#include <cstring>

#include "base/ascii.h"

std::string pin_name(const PinTable* names, int pin, bool* polarity) {
  if (!names) {
    *polarity = true;
    return std::string("P").append(std::to_string(pin));
  }
  const NameEntry& entry = names->pins[pin];
  *polarity = entry.polarity;
  return trimmed(std::string_view(entry.name, 8));
}

std::string signal_name(const PinTable* names, int pin, bool as_listed) {
  bool polarity;
  std::string name = pin_name(names, pin, &polarity);
  // A pin listed as /Q has polarity false: as listed it comes out as "/Q", inverted as plain "Q".
  return polarity == as_listed ? name : std::string("/").append(name);
}

std::vector<std::string> listed_names(const DeviceProfile& device, const PinTable* names) {
  std::vector<std::string> listed(static_cast<size_t>(device.pin_count) + 1);
  for (int pin = 1; pin <= device.pin_count; ++pin) listed[static_cast<size_t>(pin)] = listed_name(names, pin);
  return listed;
}

std::string pin_runs(const int* pins, int count) {
  std::string text;
  for (int i = 0; i < count;) {
    // j moves on to the last pin of the run: for 37 38 39 40 1 2 it stops at 40, since 1 is not
    // 41.
    int j = i;
    while (j + 1 < count && pins[j + 1] == pins[j] + 1) ++j;
    if (!text.empty()) text += ' ';
    text += std::to_string(pins[i]);
    if (j > i) text.append("-").append(std::to_string(pins[j]));
    i = j + 1;
  }
  return text;
}

std::string output_set_text(const DeviceProfile& device, int set) {
  return "set " + std::to_string(set) + " (pins " + pin_runs(device.set_pins[set], pins_per_set) + ")";
}

PinTable numbered_pin_table(const DeviceProfile& device) {
  PinTable table{};
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    bool polarity;
    std::string name = pin_name(nullptr, pin, &polarity);
    std::memset(table.pins[pin].name, ' ', sizeof table.pins[pin].name);
    // Right-aligned and without a terminator: pin 7 gives blanks, then "P7" at the field's end.
    std::memcpy(table.pins[pin].name + sizeof table.pins[pin].name - name.size(), name.data(), name.size());
    table.pins[pin].polarity = true;
  }
  return table;
}

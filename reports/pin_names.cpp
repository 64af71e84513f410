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
  return polarity == as_listed ? name : std::string("/").append(name);
}

std::vector<std::string> listed_names(const DeviceProfile& device, const PinTable* names) {
  std::vector<std::string> listed(static_cast<size_t>(device.pin_count) + 1);
  for (int pin = 1; pin <= device.pin_count; ++pin) listed[static_cast<size_t>(pin)] = listed_name(names, pin);
  return listed;
}

PinTable numbered_pin_table(const DeviceProfile& device) {
  PinTable table{};
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    bool polarity;
    std::string name = pin_name(nullptr, pin, &polarity);
    std::memset(table.pins[pin].name, ' ', sizeof table.pins[pin].name);
    std::memcpy(table.pins[pin].name + sizeof table.pins[pin].name - name.size(), name.data(), name.size());
    table.pins[pin].polarity = true;
  }
  return table;
}

#include "reports/pin_names.h"

std::string pin_name(const PinTable* names, int pin, bool* polarity) {
  if (!names) {
    *polarity = true;
    return std::string("P").append(std::to_string(pin));
  }
  const NameEntry& entry = names->pins[pin];
  std::string name(entry.name, 8);
  name.erase(0, name.find_first_not_of(' '));
  *polarity = entry.polarity;
  return name;
}

std::string signal_name(const PinTable* names, int pin, bool as_listed) {
  bool polarity;
  std::string name = pin_name(names, pin, &polarity);
  return polarity == as_listed ? name : std::string("/").append(name);
}

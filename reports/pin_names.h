#pragma once
// How the views name a pin's signal: by the design's pin list when there is one,
// else as P<pin>, as though the pin list named every pin so.

#include <string>
#include <vector>

#include "frontend/scanner.h"

// The pin's name without its inversion mark, and whether the pin list wrote it without one.
std::string pin_name(const PinTable* names, int pin, bool* polarity);

// The pin's pin-list name without its inversion mark ("" when the list gave it none).
inline std::string pin_name(const PinTable& names, int pin) {
  bool polarity;
  return pin_name(&names, pin, &polarity);
}

// The pin's signal written as the pin list writes it when `as_listed`, else inverted.
std::string signal_name(const PinTable* names, int pin, bool as_listed);

inline std::string listed_name(const PinTable* names, int pin) { return signal_name(names, pin, true); }

// Pin numbers as runs: "17-24", "37-40 1-4".
std::string pin_runs(const int* pins, int count);

// An output set by its number and pins: "set 2 (pins 22-29)".
std::string output_set_text(const DeviceProfile& device, int set);

// The pin list that names every pin P<pin>, for a fuse map read without a design.
PinTable numbered_pin_table(const DeviceProfile& device);

// Every pin's listed name, by pin number (index 0 unused).
std::vector<std::string> listed_names(const DeviceProfile& device, const PinTable* names);

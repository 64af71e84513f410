#pragma once
#include <string>

#include "design/design_text.h"
#include "devices/device_profile.h"
#include "records/console.h"

// Draws the device package with the pin names taken from the words of the stored text.
void draw_pinout(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const DesignText& text);

// Each pin's name as the drawing shows it: `word`, the pin list's word for the
// pin as written, its first 20 characters; `shown`, that word as the pin's side
// of the package shows it (a left-hand label keeps the word's last 14 of them).
// Both are empty for a pin the pin list does not reach.
struct PinoutNames {
  std::string word[max_pins + 1];
  std::string shown[max_pins + 1];
};
PinoutNames pinout_names(const DeviceProfile& device, const DesignText& text);

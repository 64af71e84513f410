#pragma once
#include "control/console.h"
#include "control/design_text.h"
#include "devices/device_profile.h"

// Draws the device package with the pin names taken from the words of the stored text.
void draw_pinout(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const DesignText& text);

#pragma once
#include "records/console.h"
#include "design/design_text.h"
#include "devices/device_profile.h"

// Draws the device package with the pin names taken from the words of the stored text.
void draw_pinout(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const DesignText& text);

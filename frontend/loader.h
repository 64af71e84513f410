#pragma once
#include "design/design_text.h"
#include "devices/device_profile.h"
#include "records/console.h"

// Reads the design file: the four header lines, then every body line with one
// progress dot each, then the load summary. Ends the program when the file ends
// inside the header.
void load_design(const DeviceProfile& device, Streams& streams, DesignHeader& header, DesignText& text);

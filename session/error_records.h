#pragma once
#include "design/design_error.h"
#include "design/design_text.h"
#include "devices/device_profile.h"
#include "records/console.h"

// Prints a design error on the console as the interactive programs' records:
// the part-type and pin-list messages, the error block with its symbol, line
// number and line text, the pin lines, the product-term count and the output
// configuration messages.
void write_error_records(const DeviceProfile& device, Streams& streams, const DesignHeader& header,
                         const DesignText& text, const DesignError& error);

#pragma once
#include "design/design_text.h"
#include "frontend/scanner.h"

// Takes the next pin_count symbols as the names of pins 1.. and checks that the
// list was not too short (ending with its design error if it was). Returns true
// when the equations are to be skipped (family word beginning "H").
bool read_pin_list(const DeviceProfile& device, const DesignHeader& header, const DesignText& text, ScanState& scan,
                   PinTable& pins);

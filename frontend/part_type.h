#pragma once
#include "design/design_text.h"
#include "frontend/scanner.h"

// Binds a loaded design to the device: compares the part type exactly and, when
// it is the device's own, places the cursor on the first significant character
// of the body. Returns the device index: 1 when accepted, 0 when not.
int prepare_device(const DeviceProfile& device, const DesignHeader& header, const DesignText& text, ScanState& scan);

#pragma once
#include "control/run_state.h"

// Binds a loaded design to the device: clears the fuse map and the term counts,
// compares the part type exactly and, when it is the device's own, places the
// cursor on the first significant character of the body. Returns the device
// index: 1 when accepted, 0 when not.
int prepare_device(const DeviceProfile& device, RunState& run);

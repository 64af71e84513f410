#pragma once
#include <optional>

#include "control/console.h"
#include "control/design_error.h"
#include "control/run_state.h"

// Compiles the equations, from where the pin list left the cursor, into the fuse
// map. Returns when the equations have ended; a design error ends the program.
// The equations also end, without a message, when an output or literal that
// names no pin or a wrong one ends them on the heading line that follows them
// or on the last line: that error is returned, for a build to warn about.
std::optional<DesignError> compile_equations(const DeviceProfile& device, Streams& streams, RunState& run);

#pragma once
#include "compiler/design_state.h"
#include "records/console.h"

struct CompileRecord;

// Compiles the equations, from where the pin list left the cursor, into the fuse
// map. Returns when the equations have ended, also when an error on a line that
// ends them ends them without a message; any other design error ends the
// program. With a record, notes in it what it read.
void compile_equations(const DeviceProfile& device, Streams& streams, DesignState& run,
                       CompileRecord* record = nullptr);

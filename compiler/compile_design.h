#pragma once
// The compile of one design, stage by stage on its DesignState: load, the part
// type, the pin list, the equations.

#include "compiler/design_state.h"
#include "design/design_error.h"
#include "records/console.h"

struct CompileRecord;

// Loads the design whose file is open, clearing the marks of the previous design
// first. Loading does not depend on the device but for the wording of the load
// summary, so a caller can look at the part type read before it picks the device
// to compile for.
void load_design_file(const DeviceProfile& device, Streams& streams, DesignState& design);

// Clears the fuse map and the term counts, then binds the loaded design to the
// device (frontend/part_type.h). Returns the device index: 1 when accepted, 0 when not.
int start_compile(const DeviceProfile& device, DesignState& design);

// Compiles the loaded design: the part type, the pin list and, unless the family
// word skips them, the equations. Ends with its design error on a fault. With a
// record, the compiler notes in it what it read.
void compile_loaded_design(const DeviceProfile& device, Streams& streams, DesignState& design,
                           CompileRecord* record = nullptr);

// Both: loads and compiles the design whose file is open.
void prepare_design(const DeviceProfile& device, Streams& streams, DesignState& design);

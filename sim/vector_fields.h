#pragma once
// A function table as the V fields of a JEDEC file, and V fields read back as
// a function table.

#include <string>
#include <vector>

#include "jedec/test_vectors.h"
#include "sim/function_table.h"

// One V field's pins per vector of `table` (free of faults): on an input the
// level driven (0, 1, X), on the clock C for a pulse (else its level), on an
// output the level expected (H, L, X), N on every other pin that owns no
// input column, X on a pin that the table does not name.
std::vector<std::string> vector_field_pins(const DeviceProfile& device, const FunctionTable& table);

// The table that V fields hold: a column for every pin that some vector
// drives, pulses or checks, in pin order, named by `names` (index: pin); each
// vector at the line of its field, with its offset in the file. Faults: a C on
// a pin that owns an input column or on a second pin, 0 or 1 on an output, H
// or L on an input.
FunctionTable table_from_vector_fields(const DeviceProfile& device, const std::vector<VectorField>& fields,
                                       const std::vector<std::string>& names);

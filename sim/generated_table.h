#pragma once
// The test generator's vectors as a function table, so that what leaves the
// simulator states every level as the table does (a Level per column).

#include <string>
#include <vector>

#include "sim/function_table.h"
#include "sim/test_generation.h"

// The columns: the clock (when there is one), the pins driven, the outputs
// checked, named by `names` (index: pin); a vector per generated vector.
FunctionTable generated_table(const GeneratedTests& tests, const std::vector<std::string>& names);

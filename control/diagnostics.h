#pragma once
// The command-line program's messages about a design, in the form compilers
// use: "FILE:LINE: error: WHAT", then the design line as written, indented.

#include <string>

#include "control/path_compile.h"

// The diagnostic for a compile whose status is design_error or text_cut, or
// the warning for a compiled design whose body did not fit the stored text.
std::string compile_diagnostic(const std::string& path, const PathCompile& compile, const RunState& run);

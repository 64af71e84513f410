#pragma once
// The command-line program's messages about a design, in the form compilers
// use: "FILE:LINE: error: WHAT", then the design line as written, indented.

#include <string>

#include "control/path_compile.h"

// Every diagnostic of a compile that did not fail to read: the error of a design
// whose status is design_error or text_cut; for a compiled design, warnings on
// what the programs pass over without a message (a body that did not fit the
// stored text, an error that ended the equations). Empty when there is none.
std::string compile_diagnostics(const std::string& path, const PathCompile& compile, const RunState& run);

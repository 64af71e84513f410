#pragma once
// zedrax's diagnostics about a design file: the compile's error and the design
// check's findings, each at its place in the file as written, with that line.

#include <string>
#include <vector>

#include "cli/design_check.h"
#include "cli/diagnostic.h"
#include "cli/path_compile.h"
#include "cli/written_lines.h"

// Why a design did not compile: the file that cannot be read, or the error at
// its place, with the note on the line the interactive programs report it on
// when that is another (more than the next line unless `next_line_too`); none
// for a compiled design.
Diagnostics compile_diagnostics(const std::string& path, const WrittenLines& lines, const PathCompile& compile,
                                const DesignState& run, bool next_line_too = false);

// The design check's findings, each an error, warning or note as `strictness`
// takes it; `quiet` leaves out all but errors.
Diagnostics warning_diagnostics(const std::string& path, const WrittenLines& lines,
                                const std::vector<DesignWarning>& warnings, const PathCompile& compile,
                                const DesignState& run, const Strictness& strictness, bool quiet);

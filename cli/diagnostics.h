#pragma once
// The command-line program's messages about a design, in the form compilers
// use: "FILE:LINE: error: WHAT", then the design line as written, indented.

#include <string>
#include <vector>

#include "cli/design_check.h"
#include "cli/path_compile.h"
#include "cli/written_lines.h"

// Each message shows its line as written, taken from `lines`, the design file's
// lines.

// The error of a compile whose status is design_error or text_cut; empty for a
// compiled design.
std::string compile_diagnostics(const std::string& path, const WrittenLines& lines, const PathCompile& compile,
                                const DesignState& run);

// The design check's findings, each as "FILE:LINE: error: WHAT" (or warning:,
// note:, as `strictness` takes it) and the line; `quiet` leaves out all but errors.
std::string warning_diagnostics(const std::string& path, const WrittenLines& lines,
                                const std::vector<DesignWarning>& warnings, const Strictness& strictness, bool quiet);

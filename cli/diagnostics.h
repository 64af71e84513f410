#pragma once
// The command-line program's messages about a design, in the form GCC and
// clang use, so that editors jump to them: "FILE:LINE:COL: error: WHAT", then
// the design line as written and a caret line under the place ("^~~~").
// Design text in a message is shown with its control characters escaped.

#include <string>
#include <vector>

#include "cli/design_check.h"
#include "cli/path_compile.h"
#include "cli/written_lines.h"

// Text with its control characters escaped ("\x1B"), so that design text in a
// message cannot drive the terminal.
std::string shown_message(std::string_view text);

// The error of a compile whose status is design_error, text_cut or not_text,
// with the note on the line the interactive programs report it on when that is
// another; empty for a compiled design.
std::string compile_diagnostics(const std::string& path, const WrittenLines& lines, const PathCompile& compile,
                                const DesignState& run);

// The design check's findings, each as "FILE:LINE:COL: error: WHAT" (or
// warning:, note:, as `strictness` takes it) with its line; `quiet` leaves out
// all but errors.
std::string warning_diagnostics(const std::string& path, const WrittenLines& lines,
                                const std::vector<DesignWarning>& warnings, const PathCompile& compile,
                                const DesignState& run, const Strictness& strictness, bool quiet);

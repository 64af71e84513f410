#pragma once
#include <optional>

#include "control/design_error.h"

// The one way a run ends early: a design error, an end of file or a refused read
// or write. end_program() and raise_design_error() unwind to the program's
// driver, which finishes the run: the interactive programs print a design error
// as their records and exit with status 0 as after the restart question.
struct ProgramEnd {
  std::optional<DesignError> error;  // empty for the record layer's own ends, already reported
};

[[noreturn]] inline void end_program() { throw ProgramEnd{}; }
[[noreturn]] inline void raise_design_error(const DesignError& error) { throw ProgramEnd{error}; }

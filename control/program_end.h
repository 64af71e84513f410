#pragma once

// The one way a run ends early: a design error, an end of file or a refused read
// or write. end_program() unwinds to run_assembler, which finishes the run; the
// program then exits with status 0 as after the restart question.
struct ProgramEnd {};

[[noreturn]] inline void end_program() { throw ProgramEnd{}; }

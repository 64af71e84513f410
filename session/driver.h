#pragma once
#include "records/console.h"
#include "session/run_state.h"

// The main sequence: banner, the two prompts, loading and compiling a design, the
// menu and the restart question, cycle after cycle. Returns when the program
// ends (after the restart question, a design error, which it prints as its
// records, or an error of the record layer), with the console flushed; the
// program then exits with status 0.
void run_assembler(const DeviceProfile& device, Streams& streams, RunState& run);

// A program's entry: runs the assembler on standard input and output.
int run_program(const DeviceProfile& device);

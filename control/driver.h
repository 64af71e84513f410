#pragma once
#include "control/console.h"
#include "control/run_state.h"

struct CompileRecord;

// The main sequence: banner, the two prompts, loading and compiling a design, the
// menu and the restart question, cycle after cycle. Returns when the program
// ends (after the restart question, a design error or an error of the record
// layer), with the console flushed; the program then exits with status 0.
void run_assembler(const DeviceProfile& device, Streams& streams, RunState& run);

// Loads, checks and compiles the design whose file is open, clearing the marks
// of the previous design first. Ends the program on a design error. With a
// record, the compiler notes in it what it read.
void prepare_design(const DeviceProfile& device, Streams& streams, RunState& run, CompileRecord* record = nullptr);

// A program's entry: runs the assembler on standard input and output.
int run_program(const DeviceProfile& device);

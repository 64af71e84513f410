#pragma once
#include "control/console.h"
#include "control/run_state.h"

struct CompileRecord;

// The main sequence: banner, the two prompts, loading and compiling a design, the
// menu and the restart question, cycle after cycle. Returns when the program
// ends (after the restart question, a design error, which it prints as its
// records, or an error of the record layer), with the console flushed; the
// program then exits with status 0.
void run_assembler(const DeviceProfile& device, Streams& streams, RunState& run);

// Loads, checks and compiles the design whose file is open, clearing the marks
// of the previous design first. Ends the program on a design error.
void prepare_design(const DeviceProfile& device, Streams& streams, RunState& run);

// The two halves of prepare_design. Loading does not depend on the device but
// for the wording of the load summary, so a caller can look at the part type
// read before it picks the device to compile for. With a record, the compiler
// notes in it what it read.
void load_design_file(const DeviceProfile& device, Streams& streams, RunState& run);
void compile_loaded_design(const DeviceProfile& device, Streams& streams, RunState& run,
                           CompileRecord* record = nullptr);

// One menu letter (run.command, folded): a page eject into the output file when
// reports go there, then the report the letter names, if any.
void answer_menu_letter(const DeviceProfile& device, Streams& streams, RunState& run);

// A program's entry: runs the assembler on standard input and output.
int run_program(const DeviceProfile& device);

#pragma once
// The steps that several subcommands open with, each printing its own problems
// under the subcommand's name and giving the exit status to end with.

#include <string>

#include "cli/jedec_file.h"
#include "cli/path_check.h"

// Compiles and checks a design as build does and prints its diagnostics (its
// warnings and notes unless `quiet`). 0 when the fuse map is the one its text
// says; else exit_design_error, or exit_usage_or_file when it cannot be read.
// `checked` holds the compile and its findings in every case.
int compile_for_command(const char* command, const std::string& design, int device, const Strictness& strictness,
                        bool quiet, Streams& streams, DesignState& run, CheckedCompile& checked);

// Reads a JEDEC file, for `device` or, when it is null, for the device its fuse
// count gives. 0 when it was read; else exit_usage_or_file after its message.
int read_jedec_for_command(const char* command, const std::string& path, const DeviceProfile* device,
                           JedecFileRead& read);

#pragma once
// Compiling a design file named by a path, for the command-line program: the
// same loader, part-type check, pin list and compiler as the interactive
// programs, on the same records, so the fuse map is the one a session leaves.

#include <string>

#include "cli/text_check.h"
#include "compiler/design_state.h"
#include "design/design_error.h"
#include "records/console.h"

struct CompileRecord;

enum class PathCompileStatus {
  compiled,
  design_error,  // `error` says what
  text_cut,      // the body did not fit the stored text, and the cut may fall inside the equations
  unreadable,    // `reason` says why
  not_text,      // the file holds bytes no text holds: `not_text` says where
};

struct PathCompile {
  PathCompileStatus status = PathCompileStatus::compiled;
  const DeviceProfile* device = nullptr;  // the device compiled for; null when the part type names none
  DesignError error{};
  std::string reason;
  NotText not_text;
};

// Loads and compiles the design file at `path` for `forced` or, when it is null,
// for the device that its part type names. The console of `streams` receives
// the programs' progress dots and load summary: give it a discarding console
// (setup_discarding_streams).
// With a record, the compiler notes in it what it read.
PathCompile compile_design_path(const std::string& path, const DeviceProfile* forced, Streams& streams,
                                DesignState& run, CompileRecord* record = nullptr);

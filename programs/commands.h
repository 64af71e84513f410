#pragma once
// The subcommands of zedrax. Each adds itself to the command line and, when it
// is the one chosen, runs after parsing and sets the program's exit status:
// 0 done, 1 a design has an error, 2 a usage error or a file that cannot be
// read or written.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/platform.h"
#include "cli/design_check.h"
#include "compiler/design_state.h"
#include "records/console.h"

inline constexpr int exit_design_error = 1;
inline constexpr int exit_usage_or_file = 2;

// The program and its version, as --version prints it and the notes of every
// standard file it writes name it.
inline const std::string program_and_version = std::string("zedrax ") + ZEDRAX_VERSION;

void add_build_command(CLI::App& app, int& exit_status);
void add_check_command(CLI::App& app, int& exit_status);
void add_view_command(CLI::App& app, int& exit_status);
void add_convert_command(CLI::App& app, int& exit_status);
void add_sim_command(CLI::App& app, int& exit_status);
void add_vectors_command(CLI::App& app, int& exit_status);
void add_equiv_command(CLI::App& app, int& exit_status);
void add_synth_command(CLI::App& app, int& exit_status);

// A path with its extension, if any, replaced by ".jed": where a standard file goes by default.
inline std::string jed_path(const std::string& path) {
  size_t slash = path.find_last_of(path_separators);
  size_t dot = path.rfind('.');
  bool has_extension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  return (has_extension ? path.substr(0, dot) : path) + ".jed";
}

// Whether an output can be named after `path` and go beside it (see
// is_file_among_files); a path that is missing or a directory is left to the
// read, which says so.
inline bool can_name_output_after(const std::string& path) {
  FileIdentity identity;
  bool directory = false;
  return !identify_entry(path.c_str(), identity, directory) || directory || is_file_among_files(path);
}

// The values of -d: the pin count of one of the two devices.
inline CLI::Validator device_choice() {
  return CLI::Validator(
      [](std::string& value) {
        return value == "40" || value == "84" ? std::string() : "takes 40 or 84, not '" + value + "'";
      },
      "");
}

// The -d option of the commands that compile: a pin count, 0 when not given.
inline void add_device_option(CLI::App& command, int& device) {
  command
      .add_option("-d,--device", device,
                  "Compile for the 40-pin or the 84-pin device; the design's part type must be that device's. "
                  "Default: the device its part type names (57K09: 40, 93K41: 84)")
      ->type_name("40|84")
      ->check(device_choice());
}

// The exit statuses for a subcommand's help: what 0 and 1 mean for it.
inline std::string exit_statuses(const std::string& done, const std::string& failed) {
  return "Exit status:\n"
         "  0  " +
         done +
         "\n"
         "  1  " +
         failed +
         "\n"
         "  2  a usage error, or a file that cannot be read or written\n"
         "Standard output whose reader has gone (zedrax ... | head) is no error: the run goes on quietly.";
}

// --lenient and --werror of the commands that compile.
inline void add_strictness_options(CLI::App& command, Strictness& strictness) {
  command.add_flag("--lenient", strictness.lenient,
                   "Build what the interactive programs build: where the fuse map differs from what the text says, "
                   "warn instead of stopping with an error");
  command.add_flag("--werror", strictness.werror, "Treat warnings as errors: exit with status 1 and write nothing");
  command.add_flag("--notes", strictness.notes,
                   "Say on which line the interactive programs report an error also when that is the next line");
}

// Runs `step` on each design, each on fresh records whose console discards the
// programs' dots and summary (no part of zedrax's output); the highest status.
inline int for_each_design(const std::vector<std::string>& designs,
                           const std::function<int(const std::string&, Streams&, DesignState&)>& step) {
  int status = 0;
  for (const std::string& design : designs) {
    auto streams = std::make_unique<Streams>();
    auto run = std::make_unique<DesignState>();
    setup_discarding_streams(*streams);
    status = std::max(status, step(design, *streams, *run));
  }
  return status;
}

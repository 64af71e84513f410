/*
 * Compiles a design or reads a JEDEC file for a subcommand, leaves the whole result in the
 * caller's last parameter, prints the findings under the subcommand's name and turns the outcome
 * into an exit status.
 */
#include "programs/command_steps.h"

#include <string_view>

#include "cli/diagnostics.h"
#include "devices/known_devices.h"
#include "programs/commands.h"

int compile_for_command(const char* command, const std::string& design, int device, const Strictness& strictness,
                        bool quiet, Streams& streams, DesignState& run, CheckedCompile& checked) {
  checked = compile_and_check(design, device_for_pin_count(device), strictness, streams, run);
  // What an enable clause does is for check to tell; the other commands build it as meant.
  if (std::string_view(command) != "check") {
    // Erasing comes before both the printing and stops_build, so outside check this kind of
    // warning is neither shown nor able to stop a build, and the caller gets `checked` without it.
    std::erase_if(checked.warnings, [](const DesignWarning& w) { return w.kind == WarningKind::enable_clause_ored; });
  }
  const PathCompile& compile = checked.compile;
  std::string name = std::string("zedrax ") + command;
  print_diagnostics(warning_diagnostics(design, checked.lines, checked.warnings, compile, run, strictness, quiet),
                    name);
  print_diagnostics(compile_diagnostics(design, checked.lines, compile, run, strictness.notes), name);
  if (compile.status == PathCompileStatus::unreadable) return exit_usage_or_file;
  // A design that compiled still ends with status 1 when one of the remaining warnings stops the
  // build under `strictness`.
  bool as_written = compile.status == PathCompileStatus::compiled && !stops_build(checked.warnings, strictness);
  return as_written ? 0 : exit_design_error;
}

int read_jedec_for_command(const char* command, const std::string& path, const DeviceProfile* device,
                           JedecFileRead& read) {
  read = read_jedec_file(path, device);
  print_diagnostics(read.found, std::string("zedrax ") + command);
  return read.ok ? 0 : exit_usage_or_file;
}

// zedrax vectors: compiles a design as build does and writes a function table
// whose vectors show every single-fuse fault that the pins can show.
#include <iostream>
#include <memory>

#include "cli/diagnostics.h"
#include "cli/path_check.h"
#include "cli/path_io.h"
#include "cli/table_check.h"
#include "cli/wording.h"
#include "devices/known_devices.h"
#include "programs/command_steps.h"
#include "programs/commands.h"
#include "reports/pin_names.h"
#include "sim/generated_table.h"
#include "sim/table_print.h"

namespace {

struct VectorsOptions {
  int device = 0;  // pin count; 0: the device the part type names
  Strictness strictness;
  std::string design;
  std::string output = "-";
  std::string faults;  // the fault list's file; empty: none
  bool quiet = false;
};

constexpr std::string_view command = "zedrax vectors";

// Compiles the design, makes the tests from its fuses and pins, and writes the table and the fault
// list together. Both texts are complete before write_outputs starts.
int run_vectors(const VectorsOptions& o, Streams& streams, DesignState& run) {
  // Refused before compiling, as writing the table would destroy the design. "-" is left out of
  // the comparison because it stands for standard output here, not for a file.
  if (o.output != "-" && same_file(o.output, o.design)) {
    print_diagnostics({command_error(DiagnosticKind::overwrite_refused, o.design, "the function table")}, command);
    return exit_usage_or_file;
  }
  if (!o.faults.empty() && same_file(o.faults, o.design)) {
    print_diagnostics({command_error(DiagnosticKind::overwrite_refused, o.design, "the fault list")}, command);
    return exit_usage_or_file;
  }
  CheckedCompile checked;
  int status = compile_for_command("vectors", o.design, o.device, o.strictness, o.quiet, streams, run, checked);
  // Must stay ahead of the next lines: compile.device is dereferenced and the fuses are used on
  // the strength of a zero status.
  if (status != 0) return status;
  const PathCompile& compile = checked.compile;
  const DeviceProfile& device = *compile.device;
  GeneratedTests tests = generate_tests(device, run.fuses, bypass_set_kinds(device, run.fuses), run.pins);
  std::string table = table_text(generated_table(tests, listed_names(device, &run.pins)));
  Diagnostics unwritten;
  std::vector<Output> outputs{{o.output, false, [&](int fd) { return write_bytes(fd, table); }}};
  // Lives outside the `if` because the lambda refers to it when write_outputs runs.
  std::string faults;
  if (!o.faults.empty()) {
    faults = fault_list(tests);
    outputs.push_back({o.faults, false, [&](int fd) { return write_bytes(fd, faults); }});
  }
  if (!write_outputs(outputs, unwritten)) {
    print_diagnostics(unwritten, command);
    return exit_usage_or_file;
  }
  // Goes to standard error because the table goes to standard output by default, and a report
  // there would end up inside it.
  if (!o.quiet) std::cerr << test_report(device, run.fuses, run.pins, tests);
  return 0;
}

}  // namespace

void add_vectors_command(CLI::App& app, int& exit_status) {
  // Shared with the callback, which runs during parsing, after this function has returned.
  auto options = std::make_shared<VectorsOptions>();
  CLI::App* vectors =
      app.add_subcommand("vectors", "Compile a design and write test vectors that detect its single-fuse faults");
  add_device_option(*vectors, options->device);
  add_strictness_options(*vectors, options->strictness);
  vectors->add_option("-o,--output", options->output, "Write the function table here. Default: standard output")
      ->type_name("FILE");
  vectors->add_option("--faults", options->faults, "Write every fault with its class and reason here, one a line")
      ->type_name("FILE");
  vectors->add_flag("-q,--quiet", options->quiet, "Print only errors: no warnings, notes or report of the faults");
  vectors->add_option("DESIGN", options->design, "The design file")->type_name("")->required();
  vectors->footer(exit_statuses("the function table is written; warnings do not count without --werror",
                                "the design has an error, or a warning with --werror: nothing is written"));
  vectors->callback([options, &exit_status] {
    // A list of one design: for_each_design supplies the fresh records and the discarding console,
    // and its highest status is then this run's own.
    exit_status = for_each_design({options->design}, [&](const std::string&, Streams& streams, DesignState& run) {
      return run_vectors(*options, streams, run);
    });
  });
}

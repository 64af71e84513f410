// zedrax vectors: compiles a design as build does and writes a function table
// whose vectors show every single-fuse fault that the pins can show.
#include <algorithm>
#include <iostream>
#include <memory>

#include "cli/diagnostics.h"
#include "cli/path_check.h"
#include "cli/path_io.h"
#include "cli/table_check.h"
#include "devices/known_devices.h"
#include "fuses/fuse_terms.h"
#include "fuses/output_pairs.h"
#include "programs/command_steps.h"
#include "programs/commands.h"
#include "reports/pin_names.h"
#include "sim/table_print.h"
#include "sim/test_generation.h"

namespace {

struct VectorsOptions {
  int device = 0;  // pin count; 0: the device the part type names
  Strictness strictness;
  std::string design;
  std::string output = "-";
};

constexpr std::string_view command = "zedrax vectors";

FunctionTable as_table(const GeneratedTests& tests, const PinTable& pins) {
  FunctionTable table;
  table.present = true;
  auto add = [&](int pin, ColumnRole role) { table.columns.push_back({pin, role, 0, 0, listed_name(&pins, pin)}); };
  if (tests.clock_pin != 0) add(tests.clock_pin, ColumnRole::clock);
  for (int pin : tests.input_pins) add(pin, ColumnRole::input);
  for (int pin : tests.output_pins) add(pin, ColumnRole::output);
  std::vector<uint8_t> levels;
  for (const TestVector& v : tests.vectors) {
    levels.clear();
    for (const TableColumn& c : table.columns) {
      int8_t level = v.level[c.pin];
      levels.push_back(c.role == ColumnRole::clock ? (v.pulse ? level_pulse : level_low)
                             : level == 1                ? level_high
                             : level == 0                ? level_low
                                                         : level_unknown);
    }
    table.add_vector(levels.data(), 0, 0);
  }
  return table;
}

// The literal that a column's cell stands for.
std::string column_name(const DeviceProfile& device, const PinTable& pins, int column) {
  FuseLiteral literal = column_literal(device, column);
  return literal.pin != 0 ? signal_name(&pins, literal.pin, literal.high) : "";
}

// The lower-numbered output of the row's pair that the row feeds; 0 when it feeds neither.
int first_output_fed(const DeviceProfile& device, const FuseMap& map, int row) {
  int pin = row_pair_first_pin(device, row);
  int partner = device.pins[pin].partner;
  for (int output : {std::min(pin, partner), std::max(pin, partner)}) {
    if (row_feeds(map, row, output)) return output;
  }
  return 0;
}

// A fault in the designer's terms: which cell, programmed how, in which term.
std::string fault_text(const DeviceProfile& device, const FuseMap& map, const PinTable& pins, const FuseFault& f) {
  std::string how = fault_cell_blown(device, map, f) ? "intact instead of blown" : "blown instead of intact";
  auto output = [&](int pin) { return listed_name(&pins, pin) + " (pin " + std::to_string(pin) + ")"; };
  switch (f.kind) {
    case FaultKind::and_cell: {
      int first = first_output_fed(device, map, f.row);
      return "row " + std::to_string(f.row) + ", column " + std::to_string(f.column) + " (" +
             column_name(device, pins, f.column) + "): " + how +
             (first != 0 ? ", in a term of " + output(first) : ", in a row steered to no output");
    }
    case FaultKind::steering:
      return "row " + std::to_string(f.row) + ", steering cell to " + output(f.pin) + ": " + how;
    case FaultKind::polarity:
      return "polarity cell of " + output(f.pin) + ": " + how;
  }
  return "";
}

std::string report(const DeviceProfile& device, const FuseMap& map, const PinTable& pins, const GeneratedTests& tests) {
  size_t counts[4] = {};
  for (FaultVerdict v : tests.verdicts) ++counts[static_cast<int>(v)];
  size_t detected = counts[static_cast<int>(FaultVerdict::detected)];
  size_t unknown = counts[static_cast<int>(FaultVerdict::unknown_only)];
  size_t unchanged = counts[static_cast<int>(FaultVerdict::unchanged)];
  bool one = tests.vectors.size() == 1;
  std::string text = std::to_string(tests.vectors.size()) + (one ? " vector detects " : " vectors detect ") +
                     std::to_string(detected) + " of " + std::to_string(tests.faults.size()) + " fuse faults; " +
                     std::to_string(unchanged) +
                     " change nothing that the pins show\n";
  text += std::to_string(tests.vectors.size()) + (one ? " vector for " : " vectors for ") +
          std::to_string(tests.used_rows) + (tests.used_rows == 1 ? " used row\n" : " used rows\n");
  if (unknown != 0) {
    text += std::to_string(unknown) +
            " more can only make an output unknown (X): their cells read a pin whose level the device model does not "
            "know (a combinatorial output's column, a pin the table cannot name, a register before its first clock)\n";
  }
  for (size_t f = 0; f < tests.faults.size(); ++f) {
    if (tests.verdicts[f] != FaultVerdict::undetected) continue;
    text += "not detected: " + fault_text(device, map, pins, tests.faults[f]) + "\n";
  }
  return text;
}

int run_vectors(const VectorsOptions& o, Streams& streams, DesignState& run) {
  if (o.output != "-" && same_file(o.output, o.design)) {
    print_diagnostics({command_error(DiagnosticKind::overwrite_refused, o.design, "the function table")}, command);
    return exit_usage_or_file;
  }
  CheckedCompile checked;
  int status = compile_for_command("vectors", o.design, o.device, o.strictness, false, streams, run, checked);
  if (status != 0) return status;
  const PathCompile& compile = checked.compile;
  const DeviceProfile& device = *compile.device;
  GeneratedTests tests = generate_tests(device, run.fuses, bypass_set_kinds(device, run.fuses), run.pins);
  std::string table = table_text(as_table(tests, run.pins));
  Diagnostics unwritten;
  if (!write_outputs({{o.output, false, [&](int fd) { return write_bytes(fd, table); }}}, unwritten)) {
    print_diagnostics(unwritten, command);
    return exit_usage_or_file;
  }
  std::cerr << report(device, run.fuses, run.pins, tests);
  return 0;
}

}  // namespace

void add_vectors_command(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<VectorsOptions>();
  CLI::App* vectors =
      app.add_subcommand("vectors", "Compile a design and write test vectors that detect its single-fuse faults");
  add_device_option(*vectors, options->device);
  add_strictness_options(*vectors, options->strictness);
  vectors->add_option("-o,--output", options->output, "Write the function table here. Default: standard output")
      ->type_name("FILE");
  vectors->add_option("DESIGN", options->design, "The design file")->type_name("")->required();
  vectors->callback([options, &exit_status] {
    exit_status = for_each_design({options->design}, [&](const std::string&, Streams& streams, DesignState& run) {
      return run_vectors(*options, streams, run);
    });
  });
}

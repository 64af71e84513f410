// zedrax check: compiles design files as build does, writes nothing, and warns
// where the design compiles to something other than its text seems to say.
#include <iostream>
#include <memory>

#include "cli/diagnostics.h"
#include "cli/path_check.h"
#include "devices/known_devices.h"
#include "programs/command_steps.h"
#include "programs/commands.h"
#include "reports/pin_names.h"

namespace {

struct CheckOptions {
  int device = 0;  // pin count; 0: the device the part type names
  Strictness strictness;
  std::vector<std::string> designs;
};

// One line per output pair in use: its outputs by their pin-list names, and how
// many of the 16 product-term rows they share the equations use; then the
// pairs left unused.
std::string pair_summary(const std::string& design, const DeviceProfile& device, const DesignState& run) {
  std::string text;
  std::string unused;
  for (const PairUsage& pair : pair_usage(device, run)) {
    std::string pins = std::to_string(pair.first_pin) + "/" + std::to_string(pair.second_pin);
    if (pair.used == 0) {
      unused += (unused.empty() ? " " : ", ") + pins;
      continue;
    }
    text += design + ": " + pin_name(run.pins, pair.first_pin) + "/" + pin_name(run.pins, pair.second_pin) + " (pins " +
            pins + "): " + std::to_string(pair.used) + " of " + std::to_string(rows_per_pair) +
            " product terms used, " + std::to_string(rows_per_pair - pair.used) + " left\n";
  }
  if (!unused.empty()) text += design + ": output pairs unused (pins):" + unused + "\n";
  return text;
}

int check_one(const CheckOptions& o, const std::string& design, Streams& streams, DesignState& run) {
  CheckedCompile checked;
  int status = compile_for_command("check", design, o.device, o.strictness, false, streams, run, checked);
  const PathCompile& compile = checked.compile;
  if (compile.status == PathCompileStatus::compiled) std::cout << pair_summary(design, *compile.device, run);
  return status;
}

}  // namespace

void add_check_command(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* check = app.add_subcommand(
      "check", "Compile designs as build does, write nothing, and warn where they compile otherwise than they read");
  add_device_option(*check, options->device);
  add_strictness_options(*check, options->strictness);
  check->add_option("DESIGN", options->designs, "Design files")->type_name("")->required();
  check->footer(
      exit_statuses("every design compiles to the fuse map its text says; warnings do not count without --werror",
                    "a design has an error, or a warning with --werror"));
  check->callback([options, &exit_status] {
    exit_status = for_each_design(options->designs, [&](const std::string& design, Streams& streams, DesignState& run) {
      return check_one(*options, design, streams, run);
    });
  });
}

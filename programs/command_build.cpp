// zedrax build: compiles design files into standard JEDEC files and, on request,
// the listing that an interactive session leaves in its output file.
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "cli/diagnostics.h"
#include "cli/listing.h"
#include "cli/path_check.h"
#include "cli/path_io.h"
#include "base/platform.h"
#include "devices/known_devices.h"
#include "programs/command_steps.h"
#include "programs/commands.h"
#include "reports/fuse_equations.h"
#include "jedec/standard_jedec.h"
#include "jedec/test_vectors.h"
#include "cli/table_check.h"
#include "sim/vector_fields.h"
#include "reports/svg_picture.h"
#include "reports/verilog_model.h"

namespace {

struct BuildOptions {
  int device = 0;  // pin count; 0: the device the part type names
  std::string output;
  std::string listing;
  std::string reports = "EOPJ";
  bool equations = false;
  std::string svg;
  std::string verilog;
  std::string module;
  bool quiet = false;
  Strictness strictness;
  bool test_vectors = false;
  std::string vectors;
  std::vector<std::string> designs;
};

void complain(const std::string& message) { std::cerr << "zedrax build: error: " << message << "\n"; }

// Two output names for one file: spelt alike once "." and ".." are resolved,
// or one existing file under two names (a link, another case).
bool same_target(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty() || a == "-" || b == "-") return false;
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal() ||
         same_file(a, b);
}

// Two designs whose default JEDEC files are one file (a.pld and a.PLD): what
// to say about the first such pair, empty when there is none.
std::string shared_default_output(const std::vector<std::string>& designs) {
  for (size_t i = 0; i < designs.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      std::string jedec = jed_path(designs[i]);
      if (same_target(jedec, jed_path(designs[j]))) {
        return designs[j] + " and " + designs[i] + " would both be built into " + jedec;
      }
    }
  }
  return "";
}

char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// What the parser cannot check; empty when the options fit together.
std::string usage_problem(BuildOptions& o) {
  bool one_file_output = !o.output.empty() && o.output != "-";
  if (o.designs.size() > 1 && one_file_output) return "-o names one file: with several designs use -o - or leave it out";
  if (o.designs.size() > 1 && !o.listing.empty()) return "--listing takes a single design";
  if (o.output == "-" && o.listing == "-") return "-o - and --listing - cannot both use standard output";
  if (same_target(o.output, o.listing)) return "-o and --listing name the same file";
  if (same_target(o.output, o.svg)) return "-o and --svg name the same file";
  if (same_target(o.listing, o.svg)) return "--listing and --svg name the same file";
  for (const auto& [name, other] : {std::pair{"-o", &o.output}, {"--listing", &o.listing}, {"--svg", &o.svg}}) {
    if (same_target(o.verilog, *other)) return std::string(name) + " and --verilog name the same file";
  }
  if (o.output.empty() && o.designs.size() == 1) {
    std::string jedec = jed_path(o.designs[0]);
    if (same_target(jedec, o.listing)) return "--listing names the JEDEC file " + jedec;
    if (same_target(jedec, o.svg)) return "--svg names the JEDEC file " + jedec;
    if (same_target(jedec, o.verilog)) return "--verilog names the JEDEC file " + jedec;
  }
  if (o.designs.size() > 1 && !o.svg.empty()) return "--svg takes a single design";
  if (o.designs.size() > 1 && !o.verilog.empty()) return "--verilog takes a single design";
  if (!o.module.empty() && !is_verilog_identifier(o.module)) {
    return "--module: '" + o.module + "' is no Verilog identifier (letters, digits, _ and $, not a digit or $ first, no keyword)";
  }
  int to_standard_output = (o.output == "-") + (o.listing == "-") + (o.svg == "-") + (o.verilog == "-") + o.equations;
  if (to_standard_output > 1) {
    return "only one of -o -, --listing -, --svg -, --verilog - and --equations can use standard output";
  }
  if (o.output.empty()) {
    std::string clash = shared_default_output(o.designs);
    if (!clash.empty()) return clash;
    for (const std::string& design : o.designs) {
      if (!can_name_output_after(design)) return design + " is not a regular file in a directory of files: name the JEDEC file with -o";
    }
  }
  for (char& c : o.reports) {
    c = folded(c);
    if (listing_letters.find(c) == std::string_view::npos) {
      return std::string("--reports takes menu letters of ") + std::string(listing_letters) + ", not '" + c + "'";
    }
  }
  return "";
}

// Runs the design's function table on its fuse map and, when every vector
// passes, puts its vectors into the standard file; an exit status.
int add_test_vectors(const BuildOptions& o, const std::string& design, const DeviceProfile& device,
                     const DesignState& run, std::string& standard) {
  TableCheck check;
  Diagnostics found;
  TableLoad load = load_table(design, o.vectors, device, run.pins, check, found);
  print_diagnostics(found, "zedrax build");
  if (load != TableLoad::loaded) return load == TableLoad::unreadable ? exit_usage_or_file : exit_design_error;
  run_table_check(device, run.fuses, bypass_set_kinds(device, run.fuses), check);
  bool warnings_stop = o.strictness.werror && !check.warnings.empty();
  if (!o.quiet || warnings_stop) print_diagnostics(table_warning_diagnostics(check, run.pins, o.strictness.werror), "zedrax build");
  print_diagnostics(mismatch_diagnostics(check), "zedrax build");
  if (!check.run.mismatches.empty() || warnings_stop) return exit_design_error;
  standard = with_test_vectors(standard, vector_field_pins(device, check.table));
  return 0;
}

int build_design(const BuildOptions& o, const std::string& design, Streams& streams, DesignState& run) {
  CheckedCompile checked;
  int status = compile_for_command("build", design, o.device, o.strictness, o.quiet, streams, run, checked);
  if (status != 0) return status;
  const PathCompile& compile = checked.compile;
  std::string jedec = o.output.empty() ? jed_path(design) : o.output;
  // Every file the run reads stays as it is, whatever the outputs are named.
  const std::pair<std::string, const char*> inputs[] = {{design, "the design file "}, {o.vectors, "the table file "}};
  for (const auto& [input, what] : inputs) {
    for (const std::string& target : {jedec, o.listing, o.svg, o.verilog}) {
      if (target != "-" && input != "-" && !input.empty() && same_file(target, input)) {
        complain(std::string("refusing to overwrite ") + what + input + " with " + target);
        return exit_usage_or_file;
      }
    }
  }
  const DeviceProfile& device = *compile.device;
  std::string standard = standard_jedec(device, run.header, run.fuses, program_and_version);
  if (o.test_vectors) {
    int status = add_test_vectors(o, design, device, run, standard);
    if (status != 0) return status;
  }
  JedecContents compiled = compiled_contents(device, run.fuses, run.header.security_requested);
  std::vector<Output> outputs{{jedec, false, [&](int fd) { return write_bytes(fd, standard); }}};
  if (!o.listing.empty()) {
    outputs.push_back({o.listing, true, [&](int fd) { return write_listing(device, streams, run, o.reports, fd); }});
  }
  if (!o.svg.empty()) {
    outputs.push_back({o.svg, false, [&](int fd) { return write_bytes(fd, svg_picture(compiled, &run)); }});
  }
  if (!o.verilog.empty()) {
    VerilogModelSource model{&device, &run.fuses, bypass_set_kinds(device, run.fuses), &run.pins,
                             o.module.empty() ? module_name_for(design) : o.module,
                             "compiled from " + design + " by " + std::string(program_and_version)};
    outputs.push_back({o.verilog, false, [model](int fd) { return write_bytes(fd, verilog_model(model)); }});
  }
  std::string error;
  if (!write_outputs(outputs, error)) {
    complain(error);
    return exit_usage_or_file;
  }
  if (o.equations) std::cout << "Design: " << design << "\n" << fuse_equations_text(compiled, &run.pins);
  return 0;
}

int run_build(BuildOptions& o) {
  std::string problem = usage_problem(o);
  if (!problem.empty()) {
    complain(problem);
    return exit_usage_or_file;
  }
  return for_each_design(o.designs, [&](const std::string& design, Streams& streams, DesignState& run) {
    return build_design(o, design, streams, run);
  });
}

}  // namespace

void add_build_command(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<BuildOptions>();
  CLI::App* build = app.add_subcommand("build", "Compile designs into standard JEDEC files");
  add_device_option(*build, options->device);
  build->add_option("-o,--output", options->output,
                    "Write the JEDEC file here, - for standard output. Default: the design's path with the "
                    "extension .jed")
      ->type_name("OUT.jed");
  CLI::Option* listing = build->add_option(
      "--listing", options->listing,
      "Also write the output file an interactive session answering the --reports letters leaves (- for standard "
      "output)")
      ->type_name("FILE");
  build->add_option("--reports", options->reports,
                    "Menu letters answered for the listing, any of EOPDSTJC (E echo, O pinout, P plot, J JEDEC; "
                    "default EOPJ)")
      ->type_name("LETTERS")
      ->needs(listing);
  build->add_flag("--equations", options->equations, "Print what the fuses program, as zedrax view does");
  build->add_option("--svg", options->svg,
                    "Also draw the device as an SVG picture into this file (- for standard output)")
      ->type_name("OUT.svg");
  CLI::Option* verilog = build->add_option(
      "--verilog", options->verilog,
      "Also write a Verilog model of the fuse map into this file (- for standard output), made from the fuses")
      ->type_name("OUT.v");
  build->add_option("--module", options->module, "Name the Verilog model's module. Default: the design's file name")
      ->type_name("NAME")
      ->needs(verilog);
  CLI::Option* test_vectors = build->add_flag(
      "--test-vectors", options->test_vectors,
      "Run the function table on the fuse map and, when every vector passes, write its vectors into the JEDEC "
      "file (QV and V fields)");
  build->add_option("--vectors", options->vectors,
                    "Take the function table from this file (the heading optional) instead of the design")
      ->type_name("FILE")
      ->needs(test_vectors);
  add_strictness_options(*build, options->strictness);
  build->add_flag("-q,--quiet", options->quiet, "Print no warnings or notes, only errors (see zedrax check)");
  build->add_option("DESIGN", options->designs, "Design files; each gets its own outputs")->type_name("")->required();
  build->footer(exit_statuses);
  build->callback([options, &exit_status] { exit_status = run_build(*options); });
}

// zedrax build: compiles design files into standard JEDEC files and, on request,
// the listing that an interactive session leaves in its output file.
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "base/platform.h"
#include "cli/diagnostics.h"
#include "cli/listing.h"
#include "cli/path_check.h"
#include "cli/path_io.h"
#include "cli/table_check.h"
#include "devices/known_devices.h"
#include "jedec/standard_jedec.h"
#include "jedec/test_vectors.h"
#include "programs/command_steps.h"
#include "programs/commands.h"
#include "reports/fuse_equations.h"
#include "reports/svg_picture.h"
#include "reports/verilog_model.h"
#include "sim/vector_fields.h"

namespace {

// The parsed command line, shared by all designs of one run. An empty path means the option was
// not given, and "-" means standard output. An empty output makes each design use its default
// JEDEC path.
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

constexpr std::string_view command = "zedrax build";

// Prints one diagnostic and gives the status for a usage or file problem, so callers can refuse in
// a single return.
int refused(Diagnostic diagnostic) {
  print_diagnostics({std::move(diagnostic)}, command);
  return exit_usage_or_file;
}

// Two output names for one file: spelt alike once "." and ".." are resolved,
// or one existing file under two names (a link, another case).
bool same_target(const std::string& a, const std::string& b) {
  // An option not given and standard output are no files, so they clash with nothing here; sharing
  // standard output is counted in usage_problem.
  if (a.empty() || b.empty() || a == "-" || b == "-") return false;
  // The spelling test works before either file exists: "out/../a.jed" equals "a.jed". The second
  // test finds one existing file behind two different names.
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal() || same_file(a, b);
}

// Two designs whose default JEDEC files are one file (a.pld and a.PLD): the
// first such pair.
std::optional<Diagnostic> shared_default_output(const std::vector<std::string>& designs) {
  for (size_t i = 0; i < designs.size(); ++i) {
    // Comparing only with earlier designs tests each pair once and names the earlier design first
    // in the message.
    for (size_t j = 0; j < i; ++j) {
      std::string jedec = jed_path(designs[i]);
      if (same_target(jedec, jed_path(designs[j]))) {
        return Diagnostic{.kind = DiagnosticKind::designs_share_output,
                          .facts = {.text = jedec, .names = {designs[j], designs[i]}}};
      }
    }
  }
  return std::nullopt;
}

// Folds ASCII letters alone, so the result does not depend on the locale.
char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// What the parser cannot check; none when the options fit together.
std::optional<Diagnostic> usage_problem(BuildOptions& o) {
  using enum DiagnosticKind;
  // Standard output can take the files of several designs one after another, while a single named
  // file would be overwritten by each next design.
  bool one_file_output = !o.output.empty() && o.output != "-";
  if (o.designs.size() > 1 && one_file_output) return command_error(output_for_several);
  if (o.designs.size() > 1 && !o.listing.empty()) return command_error(option_for_one_design, "--listing");
  if (o.output == "-" && o.listing == "-") {
    return Diagnostic{.kind = standard_output_shared, .facts = {.names = {"-o -", "--listing -"}}};
  }
  if (same_target(o.output, o.listing)) return command_error(options_name_one_file, "-o", "--listing");
  if (same_target(o.output, o.svg)) return command_error(options_name_one_file, "-o", "--svg");
  if (same_target(o.listing, o.svg)) return command_error(options_name_one_file, "--listing", "--svg");
  // The three other outputs were compared with each other above, so the Verilog path against each
  // of them completes the pairs.
  for (const auto& [name, other] : {std::pair{"-o", &o.output}, {"--listing", &o.listing}, {"--svg", &o.svg}}) {
    if (same_target(o.verilog, *other)) return command_error(options_name_one_file, name, "--verilog");
  }
  // The default JEDEC path has to be compared too: for a.pld it is a.jed, so "--listing a.jed"
  // would put two outputs into one file. Several designs need no such test, as these three options
  // are refused for them.
  if (o.output.empty() && o.designs.size() == 1) {
    std::string jedec = jed_path(o.designs[0]);
    if (same_target(jedec, o.listing)) return command_error(option_names_jedec_file, "--listing", jedec);
    if (same_target(jedec, o.svg)) return command_error(option_names_jedec_file, "--svg", jedec);
    if (same_target(jedec, o.verilog)) return command_error(option_names_jedec_file, "--verilog", jedec);
  }
  if (o.designs.size() > 1 && !o.svg.empty()) return command_error(option_for_one_design, "--svg");
  if (o.designs.size() > 1 && !o.verilog.empty()) return command_error(option_for_one_design, "--verilog");
  if (!o.module.empty() && !is_verilog_identifier(o.module)) return command_error(module_name_bad, o.module);
  // Each true comparison counts as 1, and --equations prints to standard output as well. "-o -"
  // with --equations gives 2 and is refused, since the two texts would be mixed in one stream.
  int to_standard_output = (o.output == "-") + (o.listing == "-") + (o.svg == "-") + (o.verilog == "-") + o.equations;
  if (to_standard_output > 1) {
    return Diagnostic{.kind = standard_output_shared,
                      .facts = {.names = {"-o -", "--listing -", "--svg -", "--verilog -", "--equations"}}};
  }
  // These checks concern default names only; with -o given, no path is derived from a design.
  if (o.output.empty()) {
    if (std::optional<Diagnostic> clash = shared_default_output(o.designs)) return clash;
    for (const std::string& design : o.designs) {
      if (!can_name_output_after(design)) return command_error(output_not_nameable, design, "JEDEC file");
    }
  }
  // The letters are folded in place, which is why the options are not const: "eopj" is stored as
  // "EOPJ", and write_listing later gets the folded letters.
  for (char& c : o.reports) {
    c = folded(c);
    if (listing_letters.find(c) == std::string_view::npos) {
      return command_error(report_letter_bad, std::string(listing_letters), std::string(1, c));
    }
  }
  return std::nullopt;
}

// Runs the design's function table on its fuse map and, when every vector
// passes, puts its vectors into the standard file; an exit status.
int add_test_vectors(const BuildOptions& o, const std::string& design, const DeviceProfile& device,
                     const DesignState& run, std::string& standard) {
  // Until the vectors have been added, each early return leaves the standard file as it came in.
  // The caller drops the design on a nonzero status, so nothing is written after a failed table.
  TableCheck check;
  Diagnostics found;
  TableLoad load = load_table(design, o.vectors, device, run.pins, check, found);
  print_diagnostics(found, command);
  // A table that cannot be read counts as a file problem; one that was read but did not load
  // counts as an error in the design.
  if (load != TableLoad::loaded) return load == TableLoad::unreadable ? exit_usage_or_file : exit_design_error;
  // The vectors run on the compiled fuse map, with the set kinds taken from its bypass cells, so
  // the check covers the same fuses that go into the file.
  run_table_check(device, run.fuses, bypass_set_kinds(device, run.fuses), check);
  // With --werror a single table warning stops the design. Such warnings are printed even under
  // --quiet, because they are then the reason for the failure.
  bool warnings_stop = o.strictness.werror && !check.warnings.empty();
  if (!o.quiet || warnings_stop)
    print_diagnostics(table_warning_diagnostics(check, run.pins, o.strictness.werror), command);
  print_diagnostics(mismatch_diagnostics(check), command);
  // Decided only after both warnings and mismatches are printed, so one run shows them all.
  if (!check.run.mismatches.empty() || warnings_stop) return exit_design_error;
  standard = with_test_vectors(standard, vector_field_pins(device, check.table));
  // A file that view and sim --jedec would refuse for its size is no file to write.
  if (standard.size() > largest_jedec_file) {
    print_diagnostics({{.kind = DiagnosticKind::jedec_too_large,
                        .facts = {.text = design,
                                  .numbers = {check.table.vector_count(), static_cast<long>(standard.size()),
                                              static_cast<long>(largest_jedec_file)}}}},
                      command);
    return exit_design_error;
  }
  return 0;
}

// Compiles one design, refuses outputs that would overwrite its inputs, then prepares the outputs
// and writes them together at the end. The order matters: a failed compile, a refused name or a
// failing vector returns before any file is touched. The status returned is 0 only when the
// outputs are written.
int build_design(const BuildOptions& o, const std::string& design, Streams& streams, DesignState& run) {
  CheckedCompile checked;
  int status = compile_for_command("build", design, o.device, o.strictness, o.quiet, streams, run, checked);
  if (status != 0) return status;
  const PathCompile& compile = checked.compile;
  std::string jedec = o.output.empty() ? jed_path(design) : o.output;
  // Every file the run reads stays as it is, whatever the outputs are named.
  const std::pair<std::string, DiagnosticKind> inputs[] = {{design, DiagnosticKind::design_overwrite_refused},
                                                           {o.vectors, DiagnosticKind::table_overwrite_refused}};
  // The design and the vectors file are each compared with every output path. A design itself
  // named a.jed shows the need: its default JEDEC path is its own, and writing would destroy the
  // source.
  for (const auto& [input, refusal] : inputs) {
    for (const std::string& target : {jedec, o.listing, o.svg, o.verilog}) {
      if (target != "-" && input != "-" && !input.empty() && same_file(target, input)) {
        return refused(command_error(refusal, input, target));
      }
    }
  }
  const DeviceProfile& device = *compile.device;
  std::string standard = standard_jedec(device, run.header, run.fuses, program_and_version);
  // Must come before the outputs are written, since it replaces the text of the JEDEC file with
  // one that holds the vectors and a new checksum.
  if (o.test_vectors) {
    status = add_test_vectors(o, design, device, run, standard);
    if (status != 0) return status;
  }
  // The picture and the printed equations both draw on this one copy. The picture's writer refers
  // to it, so it has to live until write_outputs returns.
  JedecContents compiled = compiled_contents(device, run.fuses, run.header.security_requested);
  // Each output pairs its path with a function that produces the bytes when called. The functions
  // capture locals by reference, so the list must not outlive this call.
  std::vector<Output> outputs{{jedec, false, [&](int fd) { return write_bytes(fd, standard); }}};
  if (!o.listing.empty()) {
    outputs.push_back({o.listing, true, [&](int fd) { return write_listing(device, streams, run, o.reports, fd); }});
  }
  if (!o.svg.empty()) {
    outputs.push_back({o.svg, false, [&](int fd) { return write_bytes(fd, svg_picture(compiled, &run)); }});
  }
  if (!o.verilog.empty()) {
    VerilogModelSource model{&device,
                             &run.fuses,
                             bypass_set_kinds(device, run.fuses),
                             &run.pins,
                             o.module.empty() ? module_name_for(design) : o.module,
                             "compiled from " + design + " by " + std::string(program_and_version)};
    // The model is captured by value because it goes out of scope at the end of this block, before
    // write_outputs runs. The pointers inside it stay valid, as they lead to the device and the
    // run, which outlast the list.
    outputs.push_back({o.verilog, false, [model](int fd) { return write_bytes(fd, verilog_model(model)); }});
  }
  Diagnostics unwritten;
  if (!write_outputs(outputs, unwritten)) {
    print_diagnostics(unwritten, command);
    return exit_usage_or_file;
  }
  // Printed last, so a failed write leaves no equations behind. The design's name heads the text
  // because one run can print several designs.
  if (o.equations) std::cout << "Design: " << design << "\n" << fuse_equations_text(compiled, &run.pins);
  return 0;
}

int run_build(BuildOptions& o) {
  // The options are checked once, before any design is compiled, so a bad combination leaves no
  // design half done. The check also folds the report letters that the builds use.
  if (std::optional<Diagnostic> problem = usage_problem(o)) return refused(*problem);
  return for_each_design(o.designs, [&](const std::string& design, Streams& streams, DesignState& run) {
    return build_design(o, design, streams, run);
  });
}

}  // namespace

void add_build_command(CLI::App& app, int& exit_status) {
  // The parser fills these fields after this function has returned, so they live on the heap; the
  // callback's copy of the pointer keeps them alive until the command runs.
  auto options = std::make_shared<BuildOptions>();
  CLI::App* build = app.add_subcommand("build", "Compile designs into standard JEDEC files");
  add_device_option(*build, options->device);
  build
      ->add_option("-o,--output", options->output,
                   "Write the JEDEC file here, - for standard output. Default: the design's path with the "
                   "extension .jed")
      ->type_name("OUT.jed");
  // Kept so that --reports can require it: report letters without a listing are refused by the
  // parser, while the default letters alone are not.
  CLI::Option* listing = build
                             ->add_option("--listing", options->listing,
                                          "Also write the output file an interactive session answering the --reports "
                                          "letters leaves (- for standard "
                                          "output)")
                             ->type_name("FILE");
  build
      ->add_option("--reports", options->reports,
                   "Menu letters answered for the listing, any of EOPDSTJC (E echo, O pinout, P plot, J JEDEC; "
                   "default EOPJ)")
      ->type_name("LETTERS")
      ->needs(listing);
  build->add_flag("--equations", options->equations, "Print what the fuses program, as zedrax view does");
  build
      ->add_option("--svg", options->svg,
                   "Also draw the device as an SVG picture into this file (- for standard output)")
      ->type_name("OUT.svg");
  CLI::Option* verilog =
      build
          ->add_option(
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
  build
      ->add_option("--vectors", options->vectors,
                   "Take the function table from this file (the heading optional) instead of the design")
      ->type_name("FILE")
      ->needs(test_vectors);
  add_strictness_options(*build, options->strictness);
  build->add_flag("-q,--quiet", options->quiet, "Print no warnings or notes, only errors (see zedrax check)");
  // Being required, this gives at least one design, which for_each_design and the checks on the
  // options then work through.
  build->add_option("DESIGN", options->designs, "Design files; each gets its own outputs")->type_name("")->required();
  build->footer(exit_statuses("every design compiled and its files are written; warnings do not count without --werror",
                              "a design has an error, or a warning with --werror: nothing is written for it"));
  // Runs only when the build subcommand was parsed. The status is passed out by reference, so the
  // caller's variable must outlive the parsing.
  build->callback([options, &exit_status] { exit_status = run_build(*options); });
}

// zedrax sim: compiles a design as build does and runs its function table on
// the fuse map, so that what is tested is what is burned.
#include <iostream>
#include <memory>

#include "base/platform.h"
#include "cli/diagnostics.h"
#include "cli/jedec_file.h"
#include "cli/path_check.h"
#include "cli/path_io.h"
#include "cli/table_check.h"
#include "devices/known_devices.h"
#include "programs/command_steps.h"
#include "programs/commands.h"
#include "reports/pin_names.h"
#include "reports/verilog_model.h"
#include "sim/table_print.h"
#include "sim/waveform.h"

namespace {

// Runs test vectors against a fuse map and reports every level that does not match. The callback
// first turns away option combinations that clash, then run_sim compiles the design and settles
// which fuses, vectors and set kinds to use: the design's own, or with --jedec those of the file
// where it has them. Both routes end in run_and_report, which runs the table, writes the waveform,
// prints the results and picks the exit status. A TableCheck carries the table, its warnings and
// the run's results between these steps, so it has to be loaded before it is run.
struct SimOptions {
  int device = 0;  // pin count; 0: the device the part type names
  Strictness strictness;
  std::string design;
  // Empty: the table comes from the design, or with --jedec from the vectors in the JEDEC file.
  std::string vectors;
  std::string jedec;
  bool fill = false;
  bool quiet = false;
  // Empty: no waveform. With - the waveform takes standard output, and no table is printed there.
  std::string vcd;
};

constexpr std::string_view command = "zedrax sim";

// Runs the loaded table and prints what it found; the exit status.
int run_and_report(const SimOptions& o, const DeviceProfile& device, const FuseMap& fuses, SetKinds kinds,
                   const PinTable& pins, TableCheck& check, bool warned = false) {
  // Has to come first: the waveform, the printed table and the exit status all depend on the run's
  // results.
  run_table_check(device, fuses, kinds, check);
  // Written before mismatches are looked at, so a failing run leaves a waveform too. If it cannot
  // be written, the run ends with status 2 and the mismatches are not reported.
  if (!o.vcd.empty()) {
    std::string dump = vcd_text(*check.model, check.table, check.run, module_name_for(o.design), program_and_version);
    Diagnostics unwritten;
    if (!write_outputs({{o.vcd, false, [&](int fd) { return write_bytes(fd, dump); }}}, unwritten)) {
      print_diagnostics(unwritten, command);
      return exit_usage_or_file;
    }
  }
  // Warnings count only with --werror, and then those the caller already found count like the
  // table's own.
  bool warnings_stop = o.strictness.werror && (warned || !check.warnings.empty());
  // --quiet hides the table's warnings unless they decide the exit status. With --quiet --werror
  // and one table warning, it is printed and the status is 1.
  if (!o.quiet || warnings_stop)
    print_diagnostics(table_warning_diagnostics(check, pins, o.strictness.werror), command);
  if (o.vcd == "-") {
    // the waveform has standard output
  } else if (o.fill) {
    // Comes before the --quiet test, so --fill prints the whole table even in a quiet run.
    std::cout << filled_table(check.text, *check.model, check.table, check.run);
  } else if (!o.quiet || !check.run.mismatches.empty()) {
    std::cout << table_view(*check.model, check.table, check.run, o.quiet);
  }
  print_diagnostics(mismatch_diagnostics(check), command);
  return check.run.mismatches.empty() && !warnings_stop ? 0 : exit_design_error;
}

// The output sets that the file makes of another kind than the design does:
// the file's kinds are the ones a burned part has.
Diagnostics set_kinds_differ(const SimOptions& o, const DeviceProfile& device, const JedecContents& file,
                             SetKinds design) {
  // A file that does not say its kinds cannot disagree; run_sim then keeps the design's.
  if (!file.set_kinds_known) return {};
  Diagnostic d{.kind = DiagnosticKind::jedec_set_kinds_differ,
               .severity = o.strictness.werror ? DiagnosticSeverity::error : DiagnosticSeverity::warning,
               .file = o.jedec,
               .facts = {.text = o.design}};
  for (int set = 1; set <= device.output_set_count; ++set) {
    bool combinatorial = output_set(file.fuses, set).bypass;
    // Only sets that disagree are named, with the file's kind: one that is combinatorial in the
    // file but registered in the design reads "is combinatorial".
    if (combinatorial == design.combinatorial(set)) continue;
    d.facts.names.push_back(output_set_text(device, set) + (combinatorial ? " is combinatorial" : " is registered"));
  }
  // No diagnostic without a differing set, because run_sim takes a non-empty result as a warning
  // that --werror can act on.
  if (d.facts.names.empty()) return {};
  return {d};
}

int run_sim(const SimOptions& o, Streams& streams, DesignState& run) {
  CheckedCompile checked;
  int status = compile_for_command("sim", o.design, o.device, o.strictness, o.quiet, streams, run, checked);
  // The design must compile even with --jedec, since its pins and device are used below.
  if (status != 0) return status;
  const PathCompile& compile = checked.compile;
  const DeviceProfile& device = *compile.device;
  TableCheck check;
  Diagnostics found;
  if (o.jedec.empty()) {
    TableLoad load = load_table(o.design, o.vectors, device, run.pins, check, found);
    print_diagnostics(found, command);
    // Only a table that cannot be read gives status 2; one that was read but did not load gives 1.
    if (load != TableLoad::loaded) return load == TableLoad::unreadable ? exit_usage_or_file : exit_design_error;
    return run_and_report(o, device, run.fuses, bypass_set_kinds(device, run.fuses), run.pins, check);
  }
  // A JEDEC file's own fuses, with the output sets' kinds that it says (else those the design gives).
  JedecFileRead file;
  status = read_jedec_for_command("sim", o.jedec, &device, file);
  if (status != 0) return status;
  // With --vectors the JEDEC file supplies only fuses and kinds, and its own vectors are not
  // loaded.
  TableLoad load = o.vectors.empty() ? load_file_vectors(o.jedec, file.bytes, device, &run.pins, check, found)
                                     : load_table(o.design, o.vectors, device, run.pins, check, found);
  print_diagnostics(found, command);
  if (load != TableLoad::loaded) return load == TableLoad::unreadable ? exit_usage_or_file : exit_design_error;
  // A run without vectors has no mismatches and would otherwise end with status 0, as if something
  // had been tested.
  if (check.table.vector_count() == 0) {
    print_diagnostics({command_error(DiagnosticKind::jedec_without_vectors, o.jedec)}, command);
    return exit_design_error;
  }
  SetKinds kinds = bypass_set_kinds(device, run.fuses);
  // Compared while kinds still holds the design's; after the next line replaces them, the file
  // would be compared with itself.
  Diagnostics differ = set_kinds_differ(o, device, file.contents, kinds);
  if (file.contents.set_kinds_known) kinds = bypass_set_kinds(device, file.contents.fuses);
  print_diagnostics(differ, command);
  // A difference in kinds is passed on as a warning, so with --werror the status is 1 even when
  // every level matches.
  return run_and_report(o, device, file.contents.fuses, kinds, run.pins, check, !differ.empty());
}

}  // namespace

void add_sim_command(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<SimOptions>();
  CLI::App* sim = app.add_subcommand("sim", "Compile a design and run its function table on the fuse map");
  add_device_option(*sim, options->device);
  add_strictness_options(*sim, options->strictness);
  sim->add_option("--vectors", options->vectors,
                  "Read the function table from this file (the heading optional) instead of the design")
      ->type_name("FILE");
  sim->add_option("--jedec", options->jedec,
                  "Run the test vectors of this JEDEC file (or those of --vectors) on its own "
                  "fuses; the design gives the pin names and the output sets' kinds")
      ->type_name("FILE.jed");
  sim->add_flag("--fill", options->fill,
                "Print the table back with every output value X replaced by the level the output took (with "
                "--jedec, only for the table of --vectors)");
  sim->add_option("--vcd", options->vcd,
                  "Also write the run as a waveform (a VCD file, - for standard output), whether or not every level "
                  "matched")
      ->type_name("OUT.vcd");
  sim->add_flag("-q,--quiet", options->quiet, "Print only the vectors with a mismatch, and no warnings");
  sim->add_option("DESIGN", options->design, "The design file")->type_name("")->required();
  sim->footer(
      "Exit status:\n"
      "  0  every level expected matched; warnings do not count without --werror\n"
      "  1  a mismatch, an error in the design or the table, or a warning with --werror\n"
      "  2  a usage error, or a file that cannot be read");
  sim->callback([options, &exit_status] {
    // Checked before anything is compiled or written, because the waveform would replace the very
    // file being read. Empty names and - are not files to compare.
    for (const std::string& input : {options->design, options->vectors, options->jedec}) {
      if (!options->vcd.empty() && options->vcd != "-" && !input.empty() && input != "-" &&
          same_file(options->vcd, input)) {
        print_diagnostics({command_error(DiagnosticKind::overwrite_refused, input, "the waveform")}, command);
        exit_status = exit_usage_or_file;
        return;
      }
    }
    // Both would go to standard output, where run_and_report lets the waveform win and the filled
    // table would be lost.
    if (options->fill && options->vcd == "-") {
      print_diagnostics(
          {Diagnostic{.kind = DiagnosticKind::standard_output_shared, .facts = {.names = {"--fill", "--vcd -"}}}},
          command);
      exit_status = exit_usage_or_file;
      return;
    }
    // --fill prints back the text of a table, and vectors taken from the JEDEC file itself are not
    // such a table.
    if (options->fill && !options->jedec.empty() && options->vectors.empty()) {
      print_diagnostics({command_error(DiagnosticKind::fill_without_table)}, command);
      exit_status = exit_usage_or_file;
      return;
    }
    exit_status = for_each_design({options->design}, [&](const std::string&, Streams& streams, DesignState& run) {
      return run_sim(*options, streams, run);
    });
  });
}

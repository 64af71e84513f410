// zedrax convert: turns the programs' J file, alone or inside an output file,
// into the standard JEDEC file of the same fuses, as zedrax build writes it.
#include "base/platform.h"
#include "cli/jedec_file.h"
#include "cli/path_io.h"
#include "cli/table_check.h"
#include "fuses/set_kinds.h"
#include "jedec/standard_jedec.h"
#include "jedec/test_vectors.h"
#include "programs/command_steps.h"
#include "programs/commands.h"

namespace {

// An empty `output` means a path derived from `file`. An empty `design` means that the note takes
// the header line found in the file.
struct ConvertOptions {
  std::string file;
  std::string output;
  std::string design;
};

constexpr std::string_view command = "zedrax convert";

int reported(const Diagnostics& found, int status) {
  print_diagnostics(found, command);
  return status;
}

int write_standard_file(const std::string& output, const JedecContents& contents, std::string_view design_line) {
  Diagnostics found;
  std::string file = standard_jedec(contents, {program_and_version, design_line});
  if (write_outputs({{output, false, [&](int fd) { return write_bytes(fd, file); }}}, found)) return 0;
  return reported(found, exit_usage_or_file);
}

// Whether the design's output sets have the kinds that the file says, where it says them.
bool same_set_kinds(const JedecContents& contents, const FuseMap& design) {
  if (!contents.set_kinds_known) return true;
  const DeviceProfile& device = *contents.device;
  return bypass_set_kinds(device, contents.fuses) == bypass_set_kinds(device, design);
}

// With a design: its first header line for the note, once it is known to
// compile to the very fuses, output set kinds and security fuse of the file,
// so that the note names no design whose text says other fuses. A file that
// does not say the sets' kinds (the 84-pin J file) takes the design's.
int convert_with_design(const ConvertOptions& o, const std::string& output, JedecContents contents) {
  return for_each_design({o.design}, [&](const std::string&, Streams& streams, DesignState& run) {
    FileDesign named = compile_design_for_file(o.design, nullptr, o.file, contents, streams, run);
    switch (named.status) {
      case FileDesignStatus::unusable: return reported(named.found, exit_usage_or_file);
      case FileDesignStatus::design_error: return reported(named.found, exit_design_error);
      case FileDesignStatus::other_fuses:
        return reported({command_error(DiagnosticKind::design_fuses_differ, o.design, o.file)}, exit_design_error);
      case FileDesignStatus::same_fuses: break;
    }
    if (!same_set_kinds(contents, run.fuses)) {
      return reported({command_error(DiagnosticKind::design_fuses_differ, o.design, o.file)}, exit_design_error);
    }
    if (!contents.set_kinds_known) {
      for (int set = 1; set <= contents.device->output_set_count; ++set) {
        set_bypass(contents.fuses, set, output_set(run.fuses, set).bypass);
      }
      contents.set_kinds_known = true;
    }
    if (run.header.security_requested != contents.security) {
      Diagnostic differs = command_error(DiagnosticKind::design_security_differs, o.design, o.file);
      differs.facts.numbers = {run.header.security_requested, contents.security};
      return reported({differs}, exit_design_error);
    }
    return write_standard_file(output, contents, first_header_line(run.header));
  });
}

int run_convert(const ConvertOptions& o) {
  if (o.output.empty() && !can_name_output_after(o.file)) {
    return reported({command_error(DiagnosticKind::output_not_nameable, o.file, "standard file")}, exit_usage_or_file);
  }
  std::string output = o.output.empty() ? jed_path(o.file) : o.output;
  for (const std::string& input : {o.file, o.design}) {
    if (output != "-" && !input.empty() && same_file(output, input)) {
      Diagnostic refusal = command_error(DiagnosticKind::overwrite_refused, input, "the standard file");
      refusal.facts.numbers = {o.output.empty()};
      return reported({refusal}, exit_usage_or_file);
    }
  }
  JedecFileRead read;
  if (int status = read_jedec_for_command("convert", o.file, nullptr, read); status != 0) return status;
  // A standard file's V and QV fields are checked as view checks them, though
  // the file written leaves them out (the programs' J file holds none).
  TableCheck check;
  Diagnostics found;
  bool standard = read.contents.form == JedecForm::standard_file;
  TableLoad load = standard ? load_file_vectors(o.file, read.bytes, *read.contents.device, nullptr, check, found)
                            : TableLoad::loaded;
  print_diagnostics(found, command);
  if (load != TableLoad::loaded) return exit_design_error;
  if (check.table.vector_count() != 0) {
    print_diagnostics({{.kind = DiagnosticKind::vectors_left_out,
                        .severity = DiagnosticSeverity::warning,
                        .facts = {.text = o.file, .numbers = {check.table.vector_count()}}}},
                      command);
  }
  if (!o.design.empty()) return convert_with_design(o, output, read.contents);
  return write_standard_file(output, read.contents, read.contents.header_line);
}

}  // namespace

void add_convert_command(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<ConvertOptions>();
  CLI::App* convert = app.add_subcommand("convert", "Turn the programs' J file into a standard JEDEC file");
  convert
      ->add_option("FILE", options->file,
                   "The programs' J file, alone or inside the output file of a session (a standard JEDEC file "
                   "is rewritten as this version writes it)")
      ->type_name("")
      ->required();
  convert
      ->add_option("-o,--output", options->output,
                   "Write the standard file here, - for standard output. Default: FILE's path with the "
                   "extension .jed")
      ->type_name("OUT.jed");
  convert
      ->add_option("--design", options->design,
                   "Name this design in the file's notes, with its whole first header line; it must compile to "
                   "the file's fuses and security fuse, or nothing is written")
      ->type_name("DESIGN");
  convert->footer(exit_statuses("the standard file is written",
                                "the --design has an error or other fuses than the file, or the file's test vectors "
                                "do not read: nothing is written"));
  convert->callback([options, &exit_status] { exit_status = run_convert(*options); });
}

// zedrax view: reads a JEDEC file back and shows what its fuses program, as
// equations and, on request, as a picture.
#include <iostream>
#include <optional>

#include "base/platform.h"
#include "cli/jedec_file.h"
#include "cli/path_io.h"
#include "cli/table_check.h"
#include "devices/known_devices.h"
#include "programs/command_steps.h"
#include "programs/commands.h"
#include "reports/fuse_equations.h"
#include "reports/svg_picture.h"
#include "reports/verilog_model.h"
#include "sim/table_print.h"

namespace {

// Empty strings mean options not given; for `svg` and `verilog`, "-" means standard output, and
// for `file` it means standard input.
struct ViewOptions {
  std::string file;
  std::string design;
  int device = 0;  // pin count; 0: the device the file's fuse count names
  std::string svg;
  std::string verilog;
  std::string module;
};

constexpr std::string_view command = "zedrax view";

// Compiles the design for its pin table, which must be for the file's device. Returns an exit status.
int read_design_names(const ViewOptions& o, const JedecContents& contents, Streams& streams, DesignState& run) {
  // Fills `run`, whose pin table show() later uses for the names. The file's contents go in as
  // well, so that the result can tell a design with the same fuses from one with others.
  FileDesign named = compile_design_for_file(o.design, device_for_pin_count(o.device), o.file, contents, streams, run);
  if (named.status == FileDesignStatus::other_fuses) {
    Diagnostic differs = command_error(DiagnosticKind::design_names_may_differ, o.design, o.file);
    // Made a warning because the run goes on: the switch below gives other_fuses status 0, and the
    // design's names are used all the same.
    differs.severity = DiagnosticSeverity::warning;
    named.found.push_back(differs);
  }
  print_diagnostics(named.found, command);
  switch (named.status) {
    case FileDesignStatus::unusable: return exit_usage_or_file;
    case FileDesignStatus::design_error: return exit_design_error;
    case FileDesignStatus::other_fuses:
    case FileDesignStatus::same_fuses: return 0;
  }
  return 0;
}

// The file's test vectors, when it has any, as a function table.
int show_vectors(const ViewOptions& o, const JedecFileRead& read, const PinTable* names) {
  const JedecContents& contents = read.contents;
  TableCheck check;
  Diagnostics found;
  // Works from the file's raw bytes together with the device already found for it; `names` is null
  // when no design was given.
  TableLoad load = load_file_vectors(o.file, read.bytes, *contents.device, names, check, found);
  print_diagnostics(found, command);
  // Vectors that cannot be read as a file give status 2, and other load failures give status 1, as
  // an error in a design does.
  if (load != TableLoad::loaded) return load == TableLoad::unreadable ? exit_usage_or_file : exit_design_error;
  // A file without vectors is no failure; the section is left out, heading included.
  if (check.table.vector_count() == 0) return 0;
  std::cout << "\nTest vectors: " << check.table.vector_count() << ", as a function table\n" << table_text(check.table);
  return 0;
}

// The model's source, or an exit status when the file and the design leave the output sets' kinds unknown.
int model_source(const ViewOptions& o, const JedecContents& contents, const DesignState* design,
                 VerilogModelSource& model) {
  // The kinds come first because the model cannot be written without them. A design, when given,
  // offers its fuses as a second source beside the file.
  if (!file_set_kinds(contents, design ? &design->fuses : nullptr, model.kinds)) {
    print_diagnostics({Diagnostic{.kind = DiagnosticKind::set_kinds_unknown,
                                  .facts = {.text = o.file, .numbers = {contents.device->pin_count}}}},
                      command);
    return exit_usage_or_file;
  }
  // The model borrows the fuses and the pin table through pointers, so `contents` and `design`
  // must live until verilog_model has run.
  model.device = contents.device;
  model.map = &contents.fuses;
  model.names = design ? &design->pins : nullptr;
  // The first that applies wins: --module as given, then the design's path, then the JEDEC file's
  // path. When standard input is read without a design there is no path to use, so the name is
  // made from "model".
  model.module = !o.module.empty() ? o.module : module_name_for(design ? o.design : o.file == "-" ? "model" : o.file);
  model.origin = "of " + (o.file == "-" ? std::string("standard input") : o.file);
  return 0;
}

// The picture and the model, when asked for, and the equations, unless one of them has standard output.
int show(const ViewOptions& o, const JedecFileRead& read, const DesignState* design) {
  const JedecContents& contents = read.contents;
  std::vector<Output> outputs;
  if (!o.svg.empty())
    outputs.push_back({o.svg, false, [&](int fd) { return write_bytes(fd, svg_picture(contents, design)); }});
  // Declared outside the `if` because the lambda refers to it when write_outputs runs, after that
  // block has ended.
  VerilogModelSource model;
  if (!o.verilog.empty()) {
    // A failure here returns before write_outputs, so a picture asked for in the same run is not
    // written either.
    if (int status = model_source(o, contents, design, model); status != 0) return status;
    outputs.push_back({o.verilog, false, [&](int fd) { return write_bytes(fd, verilog_model(model)); }});
  }
  Diagnostics unwritten;
  if (!write_outputs(outputs, unwritten)) {
    print_diagnostics(unwritten, command);
    return exit_usage_or_file;
  }
  // Standard output now holds the picture or the model, and text after it would spoil that file.
  // The test vectors are not loaded in this case, so they have no part in the exit status.
  if (o.svg == "-" || o.verilog == "-") return 0;
  std::cout << "File: " << (o.file == "-" ? "standard input" : o.file)
            << (contents.form == JedecForm::program_file ? " (the programs' J file)" : " (standard JEDEC file)")
            << "\n";
  const PinTable* names = design ? &design->pins : nullptr;
  if (names) std::cout << "Names: from " << o.design << "\n";
  std::cout << fuse_equations_text(contents, names);
  // The last step decides the status: the equations are already printed when the vectors turn out
  // not to load.
  return show_vectors(o, read, names);
}

int run_view(const ViewOptions& o) {
  // Both inputs are compared with both outputs before anything is read, so that neither the JEDEC
  // file nor the design is overwritten. Options not given and "-" as an output name no file and
  // are passed over.
  for (const std::string& other : {o.file, o.design}) {
    if (!o.svg.empty() && o.svg != "-" && !other.empty() && same_file(o.svg, other)) {
      print_diagnostics({command_error(DiagnosticKind::overwrite_refused, other, "the picture")}, command);
      return exit_usage_or_file;
    }
    if (!o.verilog.empty() && o.verilog != "-" && !other.empty() && same_file(o.verilog, other)) {
      print_diagnostics({command_error(DiagnosticKind::overwrite_refused, other, "the Verilog model")}, command);
      return exit_usage_or_file;
    }
  }
  // The branches form one chain, so a command line with several of these mistakes gets a message
  // about the first. None of them needs the JEDEC file, so they are settled before it is read.
  std::optional<Diagnostic> problem;
  if (o.svg == "-" && o.verilog == "-") {
    problem =
        Diagnostic{.kind = DiagnosticKind::standard_output_shared, .facts = {.names = {"--svg -", "--verilog -"}}};
  } else if (!o.svg.empty() && o.svg != "-" && o.svg == o.verilog) {
    problem = command_error(DiagnosticKind::options_name_one_file, "--svg", "--verilog");
  } else if (!o.module.empty() && !is_verilog_identifier(o.module)) {
    problem = command_error(DiagnosticKind::module_name_bad, o.module);
  }
  if (problem) {
    print_diagnostics({*problem}, command);
    return exit_usage_or_file;
  }
  JedecFileRead read;
  if (int status = read_jedec_for_command("view", o.file, device_for_pin_count(o.device), read); status != 0) {
    return status;
  }
  if (o.design.empty()) return show(o, read, nullptr);
  // show() runs inside the step because the records that `run` refers to are destroyed when the
  // step returns, and the pin names and the model point into them.
  return for_each_design({o.design}, [&](const std::string&, Streams& streams, DesignState& run) {
    int status = read_design_names(o, read.contents, streams, run);
    // A design that cannot supply names stops the run before the output files are written or the
    // equations printed.
    return status != 0 ? status : show(o, read, &run);
  });
}

}  // namespace

void add_view_command(CLI::App& app, int& exit_status) {
  // The callback's copy keeps the options alive until parsing, which comes after this function has
  // returned.
  auto options = std::make_shared<ViewOptions>();
  CLI::App* view = app.add_subcommand("view", "Show what the fuses of a JEDEC file program, as equations or a picture");
  view->add_option("FILE", options->file,
                   "A JEDEC file: a standard one, or the programs' J file (also inside an output file); - reads "
                   "standard input")
      ->type_name("")
      ->required();
  view->add_option("--design", options->design, "Name the pins as this design's pin list does")->type_name("DESIGN");
  view->add_option("-d,--device", options->device,
                   "Read the file as the 40-pin or the 84-pin device's. Default: the device of its fuse count")
      ->type_name("40|84")
      ->check(device_choice());
  view->add_option("--svg", options->svg,
                   "Also draw the device as an SVG picture into this file (- for standard output)")
      ->type_name("OUT.svg");
  // The option is kept in a variable so that --module can require it: a module name without a
  // model to carry it is refused during parsing.
  CLI::Option* verilog =
      view->add_option("--verilog", options->verilog,
                       "Also write a Verilog model of the fuse map into this file (- for standard output); an "
                       "84-pin file without the note of its output sets' kinds needs --design")
          ->type_name("OUT.v");
  view->add_option("--module", options->module,
                   "Name the Verilog model's module. Default: the design's file name, else the JEDEC file's")
      ->type_name("NAME")
      ->needs(verilog);
  view->footer(exit_statuses("the file was read (and the picture or model written)",
                             "the --design has an error, or the file's test vectors do not read"));
  view->callback([options, &exit_status] { exit_status = run_view(*options); });
}

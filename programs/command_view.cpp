// zedrax view: reads a JEDEC file back and shows what its fuses program, as
// equations and, on request, as a picture.
#include <iostream>

#include "jedec/fuse_list.h"
#include "cli/diagnostics.h"
#include "cli/path_compile.h"
#include "cli/path_io.h"
#include "base/platform.h"
#include "devices/known_devices.h"
#include "programs/commands.h"
#include "reports/fuse_equations.h"
#include "reports/svg_picture.h"

namespace {

struct ViewOptions {
  std::string file;
  std::string design;
  int device = 0;  // pin count; 0: the device the file's fuse count names
  std::string svg;
};

// A JEDEC file of either device, or a session's output file holding every
// report, is well under 1 MiB; anything much larger is no such file.
constexpr size_t largest_file = 16 << 20;

void complain(const std::string& message) { std::cerr << "zedrax view: error: " << message << "\n"; }

// Compiles the design for its pin table, which must be for the file's device. Returns an exit status.
int read_design_names(const ViewOptions& o, const JedecContents& contents, Streams& streams, DesignState& run) {
  PathCompile compile = compile_design_path(o.design, device_for_pin_count(o.device), streams, run);
  if (compile.status == PathCompileStatus::unreadable) {
    complain("cannot read " + o.design + ": " + compile.reason);
    return exit_usage_or_file;
  }
  if (compile.device && compile.device != contents.device) {
    complain(o.design + " is a design for the " + std::to_string(compile.device->pin_count) + "-pin device, " + o.file +
             " a file for the " + std::to_string(contents.device->pin_count) + "-pin device");
    return exit_usage_or_file;
  }
  std::cerr << compile_diagnostics(o.design, read_written_lines(o.design, run.text), compile, run);
  if (compile.status != PathCompileStatus::compiled) return exit_design_error;
  if (fuse_list(*contents.device, run.fuses) != fuse_list(*contents.device, contents.fuses)) {
    std::cerr << "zedrax view: warning: " << o.design << " compiles to other fuses than " << o.file
              << " holds: its pin names may not fit the file\n";
  }
  return 0;
}

// The picture, when asked for, and the equations, unless the picture has standard output.
int show(const ViewOptions& o, const JedecContents& contents, const PinTable* names) {
  std::string error;
  if (!o.svg.empty() &&
      !write_outputs({{o.svg, false, [&](int fd) { return write_bytes(fd, svg_picture(contents, names)); }}}, error)) {
    complain(error);
    return exit_usage_or_file;
  }
  if (o.svg == "-") return 0;
  std::cout << "File: " << o.file
            << (contents.form == JedecForm::program_file ? " (the programs' J file)" : " (standard JEDEC file)")
            << "\n";
  if (names) std::cout << "Names: from " << o.design << "\n";
  std::cout << fuse_equations_text(contents, names);
  return 0;
}

int run_view(const ViewOptions& o) {
  for (const std::string& other : {o.file, o.design}) {
    if (!o.svg.empty() && o.svg != "-" && !other.empty() && same_file(o.svg, other)) {
      complain("refusing to overwrite " + other + " with the picture");
      return exit_usage_or_file;
    }
  }
  std::string bytes, error;
  if (!read_whole_file(o.file, largest_file, bytes, error)) {
    complain("cannot read " + o.file + ": " + error);
    return exit_usage_or_file;
  }
  JedecRead read = read_jedec(bytes, device_for_pin_count(o.device));
  if (!read.ok) {
    std::cerr << o.file << (read.error.line > 0 ? ":" + std::to_string(read.error.line) : "")
              << ": error: " << read.error.message << "\n";
    return exit_usage_or_file;
  }
  if (o.design.empty()) return show(o, read.contents, nullptr);
  return for_each_design({o.design}, [&](const std::string&, Streams& streams, DesignState& run) {
    int status = read_design_names(o, read.contents, streams, run);
    return status != 0 ? status : show(o, read.contents, &run.pins);
  });
}

}  // namespace

void add_view_command(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<ViewOptions>();
  CLI::App* view = app.add_subcommand("view", "Show what the fuses of a JEDEC file program, as equations or a picture");
  view->add_option("FILE", options->file,
                   "A JEDEC file: a standard one, or the programs' J file (also inside an output file)")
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
  view->callback([options, &exit_status] { exit_status = run_view(*options); });
}

// zedrax convert: turns the programs' J file, alone or inside an output file,
// into the standard JEDEC file of the same fuses, as zedrax build writes it.
#include <iostream>

#include "cli/jedec_file.h"
#include "cli/path_io.h"
#include "base/platform.h"
#include "programs/command_steps.h"
#include "programs/commands.h"
#include "jedec/standard_jedec.h"
#include "jedec/test_vectors.h"

namespace {

// An empty `output` means a path derived from `file`. An empty `design` means that the note takes
// the header line found in the file.
struct ConvertOptions {
  std::string file;
  std::string output;
  std::string design;
};

void complain(const std::string& message) { std::cerr << "zedrax convert: error: " << message << "\n"; }

// Both ways of converting end here and differ in the design line they bring. standard_jedec writes
// no design note when that line is empty.
int write_standard_file(const std::string& output, const JedecContents& contents, std::string_view design_line) {
  std::string error;
  // The text is complete before the output is opened, and it outlives the writer below, which
  // refers to it.
  std::string file = standard_jedec(contents, {program_and_version, design_line});
  if (write_outputs({{output, false, [&](int fd) { return write_bytes(fd, file); }}}, error)) return 0;
  complain(error);
  return exit_usage_or_file;
}

// With a design: its first header line for the note, once it is known to
// compile to the very fuses and security fuse of the file, so that the note
// names no design whose text says other fuses.
int convert_with_design(const ConvertOptions& o, const std::string& output, const JedecContents& contents) {
  // There is one design, but for_each_design also supplies the Streams and the DesignState that
  // the compile needs, and passes on the exit status.
  return for_each_design({o.design}, [&](const std::string&, Streams& streams, DesignState& run) {
    FileDesign named = compile_design_for_file(o.design, nullptr, o.file, contents, streams, run);
    // Every case but same_fuses returns, so the code after the switch can rely on equal fuses and
    // on the header the compile left in `run`.
    switch (named.status) {
      case FileDesignStatus::unusable:
        complain(named.message);
        return exit_usage_or_file;
      case FileDesignStatus::design_error:
        std::cerr << named.message;
        return exit_design_error;
      case FileDesignStatus::other_fuses:
        complain(o.design + " compiles to other fuses than " + o.file + " holds");
        return exit_design_error;
      case FileDesignStatus::same_fuses:
        break;
    }
    // The security fuse is compared on its own. A design that requests it does not match a file
    // that leaves it intact, even when all other fuses agree, and nothing is written.
    if (run.header.security_requested != contents.security) {
      complain(o.design + (run.header.security_requested ? " requests" : " does not request") +
               " the security fuse, which " + o.file + (contents.security ? " blows" : " leaves intact"));
      return exit_design_error;
    }
    return write_standard_file(output, contents, first_header_line(run.header));
  });
}

int run_convert(const ConvertOptions& o) {
  // Tested before a name is derived; with -o the input may be something that no output can be
  // named after.
  if (o.output.empty() && !can_name_output_after(o.file)) {
    complain(o.file + " is not a regular file in a directory of files: name the standard file with -o");
    return exit_usage_or_file;
  }
  std::string output = o.output.empty() ? jed_path(o.file) : o.output;
  // Neither input may be the output. Converting a.jed without -o derives a.jed again and is
  // refused here, with the hint to use -o; when -o was given, the hint is left out.
  for (const std::string& input : {o.file, o.design}) {
    if (output != "-" && !input.empty() && same_file(output, input)) {
      complain("refusing to overwrite " + input + " with the standard file" +
               (o.output.empty() ? "; name it with -o" : ""));
      return exit_usage_or_file;
    }
  }
  JedecFileRead read;
  // No design has been compiled at this point, so there is no device to pass, unlike in sim; the
  // pin count below comes from the contents that were read.
  if (int status = read_jedec_for_command("convert", o.file, nullptr, read); status != 0) return status;
  // Read for the warning alone. When the V fields do not pass the reader's checks, `ok` is false,
  // no warning appears and the fuses are converted all the same.
  VectorFieldsRead vectors = read_test_vectors(read.bytes, read.contents.device->pin_count);
  if (vectors.ok && !vectors.vectors.empty()) {
    std::cerr << "zedrax convert: warning: " << o.file << " holds " << vectors.vectors.size()
              << " test vectors, which the standard file leaves out; zedrax build --test-vectors writes them\n";
  }
  // With a design the header line comes from compiling it, and the file is written only after the
  // comparison. Otherwise the line is the one the file carries.
  if (!o.design.empty()) return convert_with_design(o, output, read.contents);
  return write_standard_file(output, read.contents, read.contents.header_line);
}

}  // namespace

void add_convert_command(CLI::App& app, int& exit_status) {
  // The callback's copy of this pointer keeps the options alive until the parser has filled them
  // and calls it.
  auto options = std::make_shared<ConvertOptions>();
  CLI::App* convert = app.add_subcommand("convert", "Turn the programs' J file into a standard JEDEC file");
  convert->add_option("FILE", options->file,
                      "The programs' J file, alone or inside the output file of a session (a standard JEDEC file "
                      "is rewritten as this version writes it)")
      ->type_name("")
      ->required();
  convert->add_option("-o,--output", options->output,
                      "Write the standard file here, - for standard output. Default: FILE's path with the "
                      "extension .jed")
      ->type_name("OUT.jed");
  // Left out, `design` stays empty and run_convert compiles nothing.
  convert->add_option("--design", options->design,
                      "Name this design in the file's notes, with its whole first header line; it must compile to "
                      "the file's fuses and security fuse, or nothing is written")
      ->type_name("DESIGN");
  convert->callback([options, &exit_status] { exit_status = run_convert(*options); });
}

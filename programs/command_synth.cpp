// zedrax synth: Verilog through yosys into a design file that the device's
// programs compile, fitted to the device's pins, pairs and output sets.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>

#include "cli/diagnostic.h"
#include "cli/diagnostics.h"
#include "cli/path_check.h"
#include "cli/path_io.h"
#include "cli/synth_diagnostics.h"
#include "devices/known_devices.h"
#include "fuses/set_kinds.h"
#include "jedec/standard_jedec.h"
#include "programs/command_steps.h"
#include "programs/commands.h"
#include "reports/verilog_model.h"
#include "synth/proof.h"
#include "synth/synthesis.h"

namespace {

// Filled by the command line parser and read by run_synth; an empty string means that the option
// was not given, and "-" as `output` or `jedec` means standard output.
struct SynthOptions {
  int device = 0;  // pin count; 0: the smallest device the design fits
  std::string top;
  std::string pins;
  std::string output;
  std::string jedec;
  bool secure = false;
  bool verify = false;
  bool quiet = false;
  std::vector<std::string> sources;
};

constexpr std::string_view command = "zedrax synth";

void complain(const std::string& message) { std::cerr << "zedrax synth: error: " << message << "\n"; }

// A directory of its own under the system's temporary directory, removed when done.
class ScratchDirectory {
 public:
  // Tries up to 100 random names and stops at the first directory it makes. When none can be made,
  // path_ stays empty instead of an exception being thrown, so the user of this class must test
  // path() before using it, as run_synth does.
  ScratchDirectory() {
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::path base = fs::temp_directory_path(failed);
    // Without a usable temporary directory the scratch directory goes into the current one.
    if (failed) base = ".";
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      fs::path candidate = base / ("zedrax-synth-" + std::to_string(random()));
      // create_directory gives true just for a directory that it made itself. A name that exists
      // already gives false and leads to another attempt, so the destructor does not remove a
      // directory that belonged to someone else.
      if (fs::create_directory(candidate, failed)) path_ = candidate.string();
    }
  }
  // The overload with an error code keeps a failed removal from throwing out of the destructor;
  // the failure is ignored. An empty path_ means that there is nothing to remove.
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // A copy would hold the same path, and the first of the two to be destroyed would remove the
  // directory while the other still names it.
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The design file beside the first source, named after it.
std::string default_design_path(const std::string& source) {
  // jed_path's result ends in ".jed", so cutting 4 characters leaves the path without its
  // extension: "src/adder.v" gives "src/adder.jed", then "src/adder", then "src/adder.PLD". A
  // source without an extension, "adder", gives "adder.PLD".
  std::string jedec = jed_path(source);
  return jedec.substr(0, jedec.size() - 4) + ".PLD";
}

std::string terms(int count) { return std::to_string(count) + (count == 1 ? " product term" : " product terms"); }

// What the fitter chose, one line per output in pin order, then the rows in use.
std::string fit_report(const SynthResult& result) {
  const DeviceProfile& device = *result.device;
  std::string text = "zedrax synth: module " + result.module + " fits the " + std::to_string(device.pin_count) +
                     "-pin device (part type " + device.part_type + ")\n";
  int rows = 0;
  // Going through the pins outside and the plan's outputs inside gives pin order without sorting
  // or copying the plan. The rows are summed on the way, so the total at the end covers the
  // outputs listed here.
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    for (const PlannedOutput& out : result.plan.outputs) {
      if (out.pin != pin) continue;
      rows += out.rows();
      text += "  pin " + std::to_string(pin) + " " + out.name + (out.registered ? " registered" : " combinatorial") +
              ": " + terms(out.true_terms) + ", " + std::to_string(out.inverted_terms) + " inverted; written " +
              (out.inverted ? "inverted" : "as it is") + ", " + std::to_string(out.rows()) +
              (out.rows() == 1 ? " row\n" : " rows\n");
    }
  }
  for (const PlannedInput& in : result.plan.inputs) {
    // Pin 0 marks an input that was given no pin; an input with a pin gets no line.
    if (in.pin == 0) text += "  input " + in.source + " is read by no logic and left without a pin\n";
  }
  text += "  rows used: " + std::to_string(rows) + " of " + std::to_string(device.rows) + "\n";
  return text;
}

// The design written, compiled as zedrax build compiles it: it must compile
// without an error or a warning, but for the one that an 84-pin design's
// combinatorial sets reach no programmer (which zedrax build of the design
// gives). 0, or the status after the messages.
int compile_written_design(const std::string& scratch, const std::string& design, const DeviceProfile& device,
                           Streams& streams, DesignState& run) {
  std::string path = (std::filesystem::path(scratch) / "design.pld").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the compile opens it. Binary mode keeps the bytes equal to those that run_synth
  // later writes as the design file.
  std::ofstream(path, std::ios::binary) << design;
  CheckedCompile checked;
  // Quiet: the notes (the security fuse's) are no fault, nor is the warning
  // that no programmer receives an 84-pin design's combinatorial sets (which
  // zedrax build of the design gives); any other warning still stops it.
  int status = compile_for_command("synth", path, device.pin_count, Strictness{}, true, streams, run, checked);
  // A zero status does not mean that there were no warnings, and the quiet compile did not show
  // them, so the list is gone through again. A single warning of another kind that is more than a
  // note makes `clean` false.
  bool clean = std::all_of(checked.warnings.begin(), checked.warnings.end(), [](const DesignWarning& w) {
    return w.kind == WarningKind::bypass_not_in_file || w.severity == Severity::note;
  });
  if (status == 0 && clean) return 0;
  // Here the compile succeeded but left a warning that is not accepted. It is printed now, not
  // quietly, so that the complaint below has messages above it to point to; with a non-zero status
  // the compile has printed its own errors.
  if (status == 0)
    print_diagnostics(
        warning_diagnostics(path, checked.lines, checked.warnings, checked.compile, run, Strictness{}, false),
        "zedrax synth");
  complain("internal: the design written does not compile cleanly (the messages above); please report it");
  return exit_design_error;
}

// yosys's proof that the fuses compiled from the design behave as the source.
int prove_fitted(const SynthRequest& request, const SynthResult& result, const DesignState& run, bool quiet,
                 std::ostream& report) {
  const DeviceProfile& device = *result.device;
  // The two names tie the generated texts together: `model` goes into both the fuse model and the
  // wrapper, `wrapper` into both the wrapper and the proof call. Change them here and not in one
  // of those places.
  const std::string model = "zedrax_model";
  const std::string wrapper = "zedrax_fitted";
  // The pointers reach into `run`, so it must already hold the result of compile_written_design
  // and must live until verilog_model has used them. The proof is therefore about the fuses
  // compiled from the written text, not about the fitter's plan.
  VerilogModelSource source{&device,   &run.fuses, bypass_set_kinds(device, run.fuses),
                            &run.pins, model,      "written by " + program_and_version + " synth"};
  std::string wrapped =
      fitted_wrapper(result.ports, result.plan, device, verilog_port_names(device, &run.pins), model, wrapper);
  // The work directory is the one that synthesis used, so the caller's ScratchDirectory must still
  // be alive here.
  Proof proof =
      run_proof(request.yosys, request.sources, result.module, verilog_model(source), wrapped, wrapper, request.work);
  std::string steps = std::to_string(proof_steps);
  switch (proof.outcome) {
    case ProofOutcome::proven:
      if (!quiet) report << "zedrax synth: proven: the fuses behave as module " << result.module << "\n";
      return 0;
    case ProofOutcome::differs:
      complain("the fuses do not behave as module " + result.module +
               ": yosys found inputs under which an output "
               "differs; please report it");
      return exit_design_error;
    // No difference was found, but equality was not shown either, so this counts as a failure like
    // `differs`, with wording that keeps the two apart.
    case ProofOutcome::unproven:
      complain("the proof did not close: no difference within " + steps +
               " clock cycles from power-up, but "
               "induction over " +
               steps + " cycles does not show the fuses and module " + result.module + " equal in every state");
      return exit_design_error;
    // Leaves the switch for the lines below, which print what yosys's log says before the
    // complaint that refers to it.
    case ProofOutcome::failed: break;
  }
  for (const YosysMessage& message : yosys_messages(proof.log)) print_diagnostics({yosys_diagnostic(message)}, command);
  complain("yosys could not run the proof (above)");
  return exit_design_error;
}

// Checks the inputs, synthesises, compiles the resulting design again, and writes files after that
// compile has passed. Each earlier failure returns before write_outputs, so it leaves no design or
// JEDEC file behind.
int run_synth(const SynthOptions& o) {
  // Each source is opened and closed again at once, so that an unreadable one is reported by name
  // and reason, with status 2, before yosys is started.
  for (const std::string& source : o.sources) {
    std::string why;
    int fd = open_for_reading(source, why);
    if (fd < 0) {
      complain("cannot read " + source + ": " + why);
      return exit_usage_or_file;
    }
    close_descriptor(fd);
  }
  SynthRequest request;
  request.top = o.top;
  request.secure = o.secure;
  if (o.device != 0) {
    // With -d there is one candidate, so the design fits that device or is refused. Without it the
    // known devices are all offered, and the steps after synthesis take the chosen one from
    // result.device.
    request.devices.push_back(device_for_pin_count(o.device));
  } else {
    for (int i = 0; i < known_device_count; ++i) request.devices.push_back(known_device(i));
  }
  if (!o.pins.empty()) {
    std::string text;
    Diagnostics unreadable;
    // A constraints file that cannot be read ends with status 2; one that is read but whose text
    // is refused ends with status 1, as an error in the design would.
    if (!read_whole_file(o.pins, 1 << 20, text, unreadable)) {
      print_diagnostics(unreadable, command);
      return exit_usage_or_file;
    }
    if (auto refused = read_pin_constraints(text, o.pins, request.constraints)) {
      print_diagnostics({synth_diagnostic(*refused)}, command);
      return exit_design_error;
    }
    request.constraints_path = o.pins;
  }
  const char* yosys = std::getenv("ZEDRAX_YOSYS");
  // An empty ZEDRAX_YOSYS counts as unset, so both cases run "yosys".
  request.yosys = yosys != nullptr && *yosys != '\0' ? yosys : "yosys";
  // Declared at this level so that it outlasts synthesis, the compile of the design and the proof,
  // which share it; each return from here on removes it.
  ScratchDirectory scratch;
  if (scratch.path().empty()) {
    complain("cannot make a scratch directory for yosys's files");
    return exit_usage_or_file;
  }
  request.work = scratch.path();
  request.sources = o.sources;
  SynthResult result = synthesise(request);
  // Printed before the status is looked at, because the complaint about errors in the sources
  // refers to messages above it. Quiet drops the warnings but keeps the errors.
  for (const YosysMessage& message : result.messages) {
    if (message.error || !o.quiet) print_diagnostics({yosys_diagnostic(message)}, command);
  }
  switch (result.status) {
    case SynthStatus::no_yosys:
      complain("cannot run " + request.yosys + ": " + result.why +
               "; zedrax synth needs yosys (Debian package yosys), found on the PATH or named by ZEDRAX_YOSYS");
      return exit_usage_or_file;
    case SynthStatus::yosys_failed:
      // A filled `why` means that yosys could not be run, which is status 2; an empty one means
      // that it ran and found errors in the sources, which is status 1.
      if (!result.why.empty()) {
        complain("cannot run " + request.yosys + ": " + result.why);
        return exit_usage_or_file;
      }
      complain("yosys found errors in the sources (above): nothing is written");
      return exit_design_error;
    case SynthStatus::refused: print_diagnostics({synth_diagnostic(*result.error)}, command); return exit_design_error;
    case SynthStatus::done: break;
  }
  // Fresh records with a discarding console, as for_each_design sets them up. `run` is kept after
  // the compile because the JEDEC file and the proof take their fuses from it.
  auto streams = std::make_unique<Streams>();
  auto run = std::make_unique<DesignState>();
  setup_discarding_streams(*streams);
  int status = compile_written_design(scratch.path(), result.design, *result.device, *streams, *run);
  if (status != 0) return status;
  // sources[0] exists because the command line requires at least one SOURCE.
  std::string design_path = o.output.empty() ? default_design_path(o.sources[0]) : o.output;
  std::vector<Output> outputs{{design_path, false, [&](int fd) { return write_bytes(fd, result.design); }}};
  // Declared outside the `if` because the lambda below holds a reference to it and runs later,
  // inside write_outputs.
  std::string standard;
  if (!o.jedec.empty()) {
    standard = standard_jedec(*result.device, run->header, run->fuses, program_and_version);
    outputs.push_back({o.jedec, false, [&](int fd) { return write_bytes(fd, standard); }});
  }
  Diagnostics unwritten;
  if (!write_outputs(outputs, unwritten)) {
    print_diagnostics(unwritten, command);
    return exit_usage_or_file;
  }
  // The report goes where no file is written.
  std::ostream& report = design_path == "-" || o.jedec == "-" ? std::cerr : std::cout;
  // The report moves to standard error when the design or the JEDEC file goes to standard output,
  // so that it does not mix with the file's text.
  if (!o.quiet) report << fit_report(result);
  // The proof comes after the files are written: one that fails changes the exit status but leaves
  // them in place.
  return o.verify ? prove_fitted(request, result, *run, o.quiet, report) : 0;
}

}  // namespace

void add_synth_command(CLI::App& app, int& exit_status) {
  // Parsing happens after this function has returned. The callback's copy of the shared pointer
  // keeps the options alive until then, while exit_status is held by reference and must outlive
  // the parse in the caller.
  auto options = std::make_shared<SynthOptions>();
  CLI::App* synth = app.add_subcommand(
      "synth", "Synthesise Verilog with yosys and fit it to the device: write a design file (and a JEDEC file)");
  synth
      ->add_option("-d,--device", options->device,
                   "Fit the 40-pin or the 84-pin device. Default: the 40-pin device, or the 84-pin one when the "
                   "design does not fit the 40-pin one")
      ->type_name("40|84")
      ->check(device_choice());
  synth->add_option("--top", options->top, "The top module. Default: the one that yosys finds on top")
      ->type_name("NAME");
  synth->add_option("--pins", options->pins, "Pin constraints, one \"set_io PORT PIN\" a line (set_io q[0] 17)")
      ->type_name("FILE");
  synth
      ->add_option("-o,--output", options->output,
                   "The design file to write (- for standard output). Default: the first source's name with .PLD")
      ->type_name("DESIGN.PLD");
  synth
      ->add_option("--jedec", options->jedec,
                   "Also write the standard JEDEC file of the design (- for standard output)")
      ->type_name("FILE.jed");
  synth->add_flag("--secure", options->secure, "Ask for the security fuse: the title line ends in SECURE");
  synth->add_flag("--verify", options->verify,
                  "Prove with yosys that the fuses behave as the Verilog (a miter of the source and the fuses' "
                  "Verilog model, temporal induction); exit with status 1 if the proof does not close");
  synth->add_flag("-q,--quiet", options->quiet, "Leave out yosys's warnings and the report of what the fitter chose");
  synth->add_option("SOURCE", options->sources, "Verilog source files")->type_name("")->required();
  synth->footer(
      "Exit status:\n"
      "  0  the design fits and its files are written\n"
      "  1  yosys found an error, or the design cannot be built on the device: nothing is written\n"
      "  2  a usage error, a file that cannot be read or written, or no yosys to run\n"
      "yosys (Debian package yosys) is run from the PATH, or from where ZEDRAX_YOSYS says.");
  synth->callback([options, &exit_status] {
    std::string problem;
    // This concerns two options together, which a check on a single option cannot see. It is made
    // before run_synth, so no yosys run is spent on a command line that cannot be carried out.
    if (options->output == "-" && options->jedec == "-") {
      complain("-o - and --jedec - cannot both use standard output");
      std::cerr << "Run \"zedrax synth --help\" for more information.\n";
      exit_status = exit_usage_or_file;
      return;
    }
    exit_status = run_synth(*options);
  });
}

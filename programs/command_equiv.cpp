// zedrax equiv: whether two designs or JEDEC files program the same device
// behaviour, decided for every output by a SAT solver.
#include <iostream>
#include <memory>

#include "cli/diagnostics.h"
#include "cli/jedec_file.h"
#include "cli/table_check.h"
#include "devices/known_devices.h"
#include "programs/command_steps.h"
#include "programs/commands.h"
#include "proofs/difference_table.h"

namespace {

// Tells whether two inputs, each a design or a JEDEC file, program the same behaviour. The
// callback hands the parsed options to run_equiv, which compiles the optional --design first and
// then passes A and B to load_side. That leaves either kind of input in one form, a device with a
// fuse map and its set kinds, so the comparison need not know where a side came from. A failing
// step ends the run with its own status before anything is compared. Fuse maps are passed by
// pointer into the Side objects, which therefore have to outlive the report.
struct EquivOptions {
  int device = 0;  // pin count; 0: the device of each file
  std::string first;
  std::string second;
  // Empty when --design was not given, which is how run_equiv and load_side tell.
  std::string design;
  Strictness strictness;
};

constexpr std::string_view command = "zedrax equiv";

// One of the two: a design compiled as build compiles it, or a JEDEC file's fuses.
struct Side {
  std::string path;
  std::unique_ptr<Streams> streams = std::make_unique<Streams>();
  std::unique_ptr<DesignState> run = std::make_unique<DesignState>();
  JedecFileRead file;
  bool is_design = false;
  // Null until the side has loaded. Devices are compared by address, so two sides match only when
  // they point to the same profile.
  const DeviceProfile* device = nullptr;
  // The map points into this same Side, to run->fuses for a design or to file.contents.fuses for a
  // JEDEC file, so a Side must not be moved once loaded.
  FuseMapSide fuses;
};

// A standard transmission holds STX, which no design holds; the 84-pin
// programs' J file has none, but it reads as a JEDEC file, which no design does.
bool holds_jedec(const JedecFileRead& read) { return read.ok || read.bytes.find('\x02') != std::string::npos; }

// Serves the --design as well as a side that is a design. The device is set only on success, so
// callers must check the status before they use it.
int compile_side(const EquivOptions& o, const std::string& path, Side& side) {
  setup_discarding_streams(*side.streams);
  CheckedCompile checked;
  int status = compile_for_command("equiv", path, o.device, o.strictness, true, *side.streams, *side.run, checked);
  if (status == 0) side.device = checked.compile.device;
  return status;
}

// Loads `side` from its path: 0, or the exit status after the message.
int load_side(const EquivOptions& o, Side& side, const Side* design) {
  // A failed read is not yet an error here, because a design does not read as JEDEC either. The
  // result only sorts the input into unreadable, design or JEDEC.
  side.file = read_jedec_file(side.path, device_for_pin_count(o.device));
  if (side.file.unreadable) return read_jedec_for_command("equiv", side.path, nullptr, side.file);
  if (!holds_jedec(side.file)) {
    side.is_design = true;
    int status = compile_side(o, side.path, side);
    if (status == 0) side.fuses = {&side.run->fuses, bypass_set_kinds(*side.device, side.run->fuses)};
    return status;
  }
  // Reached by a file that holds STX but did not read: it gets the JEDEC reader's message instead
  // of being compiled as a design.
  if (!side.file.ok) return read_jedec_for_command("equiv", side.path, device_for_pin_count(o.device), side.file);
  side.device = side.file.contents.device;
  // Set kinds are taken only from a design for the same device; otherwise the file has to say them
  // itself.
  const FuseMap* kinds_from = design && design->device == side.device ? &design->run->fuses : nullptr;
  side.fuses.map = &side.file.contents.fuses;
  if (!file_set_kinds(side.file.contents, kinds_from, side.fuses.kinds)) {
    // A --design for the other device was given, but cannot serve: say so rather than ask for it.
    Diagnostic why = design ? Diagnostic{.kind = DiagnosticKind::design_other_device,
                                         .facts = {.text = o.design,
                                                   .other = side.path,
                                                   .numbers = {design->device->pin_count, side.device->pin_count}}}
                            : Diagnostic{.kind = DiagnosticKind::set_kinds_unknown,
                                         .facts = {.text = side.path, .numbers = {side.device->pin_count}}};
    print_diagnostics({why}, command);
    return exit_usage_or_file;
  }
  return 0;
}

int run_equiv(const EquivOptions& o) {
  Side design;
  if (!o.design.empty()) {
    design.path = o.design;
    if (int status = compile_side(o, o.design, design); status != 0) return status;
  }
  Side first;
  Side second;
  first.path = o.first;
  second.path = o.second;
  for (Side* side : {&first, &second}) {
    if (int status = load_side(o, *side, o.design.empty() ? nullptr : &design); status != 0) return status;
  }
  // The comparison below takes a single device, so this has to come first. A 40-pin A and an
  // 84-pin B count as a difference, status 1, not as a usage error.
  if (first.device != second.device) {
    std::cout << o.first << " is for the " << first.device->pin_count << "-pin device, " << o.second << " for the "
              << second.device->pin_count << "-pin device: they differ\n";
    return exit_design_error;
  }
  const DeviceProfile& device = *first.device;
  std::vector<OutputDifference> differences = fuse_map_differences(device, first.fuses, second.fuses);
  if (differences.empty()) {
    std::cout << o.first << " and " << o.second << " program the same behaviour: each of the " << device.output_count
              << " outputs is the same function of the inputs and registers\n";
    return 0;
  }
  // Pin names come from A if it is a design, then from a --design for this device, then from B.
  // With a JEDEC file as A and designs for both B and --design, the names are those of --design.
  const PinTable* names = first.is_design                                 ? &first.run->pins
                          : !o.design.empty() && design.device == &device ? &design.run->pins
                          : second.is_design                              ? &second.run->pins
                                                                          : nullptr;
  std::cout << difference_report(device, first.fuses, second.fuses, differences, names, o.first, o.second).text;
  return exit_design_error;
}

}  // namespace

void add_equiv_command(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<EquivOptions>();
  CLI::App* equiv = app.add_subcommand(
      "equiv", "Decide whether two designs or JEDEC files program the same behaviour, output by output");
  equiv
      ->add_option("-d,--device", options->device,
                   "Read both as the 40-pin or the 84-pin device's. Default: each file's own device")
      ->type_name("40|84")
      ->check(device_choice());
  equiv
      ->add_option("--design", options->design,
                   "Take the output sets' kinds of a JEDEC file that does not hold them (an 84-pin one without "
                   "its kinds note) and the pin names from this design")
      ->type_name("DESIGN");
  add_strictness_options(*equiv, options->strictness);
  equiv->add_option("A", options->first, "A design or a JEDEC file")->type_name("")->required();
  equiv->add_option("B", options->second, "The other, compared with A")->type_name("")->required();
  equiv->footer(
      "Exit status:\n"
      "  0  A and B program the same behaviour\n"
      "  1  they differ (standard output names each output and holds a table that shows it), or a design has an "
      "error\n"
      "  2  a usage error, or a file that cannot be read");
  // Runs during parsing, after this function has returned: the captured shared_ptr keeps the
  // options alive, while exit_status is a reference that the caller must keep valid until then.
  equiv->callback([options, &exit_status] { exit_status = run_equiv(*options); });
}

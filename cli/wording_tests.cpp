// zedrax's words for the report of zedrax vectors: how many faults its vectors
// show, and each fault they leave undetected, in the designer's terms.
#include <algorithm>

#include "cli/wording.h"
#include "fuses/fuse_terms.h"
#include "fuses/output_pairs.h"
#include "reports/pin_names.h"

namespace {

// The literal that a column's cell stands for.
std::string column_name(const DeviceProfile& device, const PinTable& pins, int column) {
  // A literal with pin 0 stands for no pin, and its column gets an empty name.
  FuseLiteral literal = column_literal(device, column);
  return literal.pin != 0 ? signal_name(&pins, literal.pin, literal.high) : "";
}

// The lower-numbered output of the row's pair that the row feeds; 0 when it feeds neither.
int first_output_fed(const DeviceProfile& device, const FuseMap& map, int row) {
  // One pin of the pair is enough to find the other, through its partner entry. The two are then
  // tried in rising order, so a row that feeds both outputs is reported under the lower: for pins
  // 15 and 14, 14 is asked first.
  int pin = row_pair_first_pin(device, row);
  int partner = device.pins[pin].partner;
  for (int output : {std::min(pin, partner), std::max(pin, partner)}) {
    if (row_feeds(map, row, output)) return output;
  }
  return 0;
}

// A fault in the designer's terms: which cell, programmed how, in which term.
std::string fault_text(const DeviceProfile& device, const FuseMap& map, const PinTable& pins, const FuseFault& f) {
  // The fault is the opposite of what the map programs: a cell that the map has blown is reported
  // as intact, and the other way round.
  std::string how = fault_cell_blown(device, map, f) ? "intact instead of blown" : "blown instead of intact";
  auto output = [&](int pin) { return listed_name(&pins, pin) + " (pin " + std::to_string(pin) + ")"; };
  switch (f.kind) {
    case FaultKind::and_cell: {
      // The output named for an AND cell is looked up from the row's steering in the map, not
      // taken from the fault's pin, which this case does not read.
      int first = first_output_fed(device, map, f.row);
      // Rows and columns from 0, as the plot and zedrax view number them.
      return "row " + std::to_string(f.row - 1) + ", column " + std::to_string(f.column - 1) + " (" +
             column_name(device, pins, f.column) + "): " + how +
             (first != 0 ? ", in a term of " + output(first) : ", in a row steered to no output");
    }
    case FaultKind::steering:
      return "row " + std::to_string(f.row - 1) + ", steering cell to " + output(f.pin) + ": " + how;
    case FaultKind::polarity: return "polarity cell of " + output(f.pin) + ": " + how;
  }
  return "";
}

// Counts over the whole verdict list, which holds one entry for each fault.
size_t count_of(const GeneratedTests& tests, FaultVerdict verdict) {
  return static_cast<size_t>(std::count(tests.verdicts.begin(), tests.verdicts.end(), verdict));
}

// Why a fault that the table does not detect is not detected, in words.
std::string reason_text(const PinTable& pins, const GeneratedTests& tests, size_t f) {
  // The index f is shared: faults, verdicts and details run in parallel, so entry f of each
  // describes the same fault.
  const FaultDetail& d = tests.details[f];
  // A pair is one state of the good map with one of the faulty map; the count is worded once here
  // for the three reasons that quote it.
  std::string states = std::to_string(d.states) + (d.states == 1 ? " pair of states" : " pairs of states");
  switch (tests.verdicts[f]) {
    case FaultVerdict::detected: return "detected";
    case FaultVerdict::unchanged: return "no levels of the pins show it";
    case FaultVerdict::unknown_only: return "it can only make an output unknown (X)";
    case FaultVerdict::unreachable:
      // A nonzero unknown_register is the pin of a register whose value would have to be known,
      // and it gives a more exact reason than the count of states searched.
      if (d.unknown_register != 0) {
        std::string name = listed_name(&pins, d.unknown_register);
        return "it needs " + name + " known, and no sequence from power-up makes " + name + " known";
      }
      return "no state reachable from power-up shows it (" + states + " of the good and the faulty map searched)";
    // Leaves this switch for the one below, since only an undecided fault has its reason in the
    // limit that ended the search.
    case FaultVerdict::undecided: break;
  }
  switch (d.limit) {
    case SearchLimit::states: return "the search stopped at its limit of " + states;
    case SearchLimit::calls: return "the search's budget of solver calls ran out, after " + states;
    case SearchLimit::no_solver: return "this build of zedrax has no SAT solver to search with";
    case SearchLimit::model_disagrees: return "the sequence found does not show it on the device model";
    case SearchLimit::none: break;
  }
  return "not searched";
}

}  // namespace

// Writes the totals first, then one line for each fault that needed states out of reach or stayed
// undecided.
std::string test_report(const DeviceProfile& device, const FuseMap& map, const PinTable& pins,
                        const GeneratedTests& tests) {
  size_t detected = count_of(tests, FaultVerdict::detected);
  size_t unchanged = count_of(tests, FaultVerdict::unchanged);
  size_t unknown = count_of(tests, FaultVerdict::unknown_only);
  size_t unreachable = count_of(tests, FaultVerdict::unreachable);
  size_t undecided = count_of(tests, FaultVerdict::undecided);
  bool one = tests.vectors.size() == 1;
  // The three undetectable verdicts are added into one figure. With 100 faults, of which 90 are
  // detected, 4 unchanged, 3 unknown only, 2 unreachable and 1 undecided, the line says 90 of 100,
  // 9 proven undetectable and 1 undecided.
  std::string text = std::to_string(tests.vectors.size()) + (one ? " vector detects " : " vectors detect ") +
                     std::to_string(detected) + " of " + std::to_string(tests.faults.size()) + " fuse faults; " +
                     std::to_string(unchanged + unknown + unreachable) + " proven undetectable, " +
                     std::to_string(undecided) + " undecided\n";
  text += std::to_string(tests.vectors.size()) + (one ? " vector for " : " vectors for ") +
          std::to_string(tests.used_rows) + (tests.used_rows == 1 ? " used row\n" : " used rows\n");
  // Splits the undetectable figure of the first line into its three parts, which must add up to
  // it.
  text += "undetectable: " + std::to_string(unchanged) + " change nothing that the pins show, " +
          std::to_string(unknown) +
          " can only make an output unknown (X) (their cells read a pin whose level the device model does not "
          "know: a combinatorial output's column, a pin the table cannot name, a register before its first clock), " +
          std::to_string(unreachable) + " need states that no sequence from power-up reaches\n";
  for (size_t f = 0; f < tests.faults.size(); ++f) {
    FaultVerdict v = tests.verdicts[f];
    // Detected faults, and those that change nothing or only make an output unknown, are covered
    // by the totals and get no line of their own.
    if (v != FaultVerdict::unreachable && v != FaultVerdict::undecided) continue;
    text += std::string(v == FaultVerdict::undecided ? "undecided: " : "undetectable: ") +
            fault_text(device, map, pins, tests.faults[f]) + ": " + reason_text(pins, tests, f) + "\n";
  }
  return text;
}

// Writes one line for each fault, in the order of the fault list, with six fields parted by single
// spaces: class, reason, kind, row, column and pin. No field may hold a space, which is why the
// reasons are hyphenated and join their number with a colon.
std::string fault_list(const GeneratedTests& tests) {
  std::string text;
  for (size_t f = 0; f < tests.faults.size(); ++f) {
    const FuseFault& fault = tests.faults[f];
    const FaultDetail& d = tests.details[f];
    std::string klass = "detected";
    // The dash keeps the reason field filled for a detected fault, so the later fields stay in
    // place.
    std::string reason = "-";
    switch (tests.verdicts[f]) {
      case FaultVerdict::detected: break;
      case FaultVerdict::unchanged: klass = "undetectable", reason = "unchanged"; break;
      case FaultVerdict::unknown_only: klass = "undetectable", reason = "unknown-only"; break;
      case FaultVerdict::unreachable:
        klass = "undetectable";
        // The number after the colon is the register's pin.
        reason = d.unknown_register != 0 ? "never-known:" + std::to_string(d.unknown_register) : "unreachable";
        break;
      case FaultVerdict::undecided:
        klass = "undecided";
        // Only the first two limits carry the count of pairs searched, as in states:500.
        reason = d.limit == SearchLimit::states      ? "states:" + std::to_string(d.states)
                 : d.limit == SearchLimit::calls     ? "calls:" + std::to_string(d.states)
                 : d.limit == SearchLimit::no_solver ? "no-solver"
                                                     : "model-disagrees";
        break;
    }
    const char* kind = fault.kind == FaultKind::and_cell   ? "and-cell"
                       : fault.kind == FaultKind::steering ? "steering"
                                                           : "polarity";
    // Row and column are written from 0, one less than the fault holds. A field that the kind does
    // not use is also written as 0, so the kind must be read before a 0 is taken for a real row or
    // column.
    int row = fault.kind == FaultKind::polarity ? 0 : fault.row - 1;
    int column = fault.kind == FaultKind::and_cell ? fault.column - 1 : 0;
    // The pin is written unshifted, as the fault holds it. A detected AND cell at row 1, column 5
    // gives "detected - and-cell 0 4" and then its pin.
    text += klass + " " + reason + " " + kind + " " + std::to_string(row) + " " + std::to_string(column) + " " +
            std::to_string(fault.pin) + "\n";
  }
  return text;
}

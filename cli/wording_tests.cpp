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
  FuseLiteral literal = column_literal(device, column);
  return literal.pin != 0 ? signal_name(&pins, literal.pin, literal.high) : "";
}

// The lower-numbered output of the row's pair that the row feeds; 0 when it feeds neither.
int first_output_fed(const DeviceProfile& device, const FuseMap& map, int row) {
  int pin = row_pair_first_pin(device, row);
  int partner = device.pins[pin].partner;
  for (int output : {std::min(pin, partner), std::max(pin, partner)}) {
    if (row_feeds(map, row, output)) return output;
  }
  return 0;
}

// A fault in the designer's terms: which cell, programmed how, in which term.
std::string fault_text(const DeviceProfile& device, const FuseMap& map, const PinTable& pins, const FuseFault& f) {
  std::string how = fault_cell_blown(device, map, f) ? "intact instead of blown" : "blown instead of intact";
  auto output = [&](int pin) { return listed_name(&pins, pin) + " (pin " + std::to_string(pin) + ")"; };
  switch (f.kind) {
    case FaultKind::and_cell: {
      int first = first_output_fed(device, map, f.row);
      return "row " + std::to_string(f.row) + ", column " + std::to_string(f.column) + " (" +
             column_name(device, pins, f.column) + "): " + how +
             (first != 0 ? ", in a term of " + output(first) : ", in a row steered to no output");
    }
    case FaultKind::steering:
      return "row " + std::to_string(f.row) + ", steering cell to " + output(f.pin) + ": " + how;
    case FaultKind::polarity:
      return "polarity cell of " + output(f.pin) + ": " + how;
  }
  return "";
}

}  // namespace

std::string test_report(const DeviceProfile& device, const FuseMap& map, const PinTable& pins,
                        const GeneratedTests& tests) {
  size_t counts[4] = {};
  for (FaultVerdict v : tests.verdicts) ++counts[static_cast<int>(v)];
  size_t detected = counts[static_cast<int>(FaultVerdict::detected)];
  size_t unknown = counts[static_cast<int>(FaultVerdict::unknown_only)];
  size_t unchanged = counts[static_cast<int>(FaultVerdict::unchanged)];
  bool one = tests.vectors.size() == 1;
  std::string text = std::to_string(tests.vectors.size()) + (one ? " vector detects " : " vectors detect ") +
                     std::to_string(detected) + " of " + std::to_string(tests.faults.size()) + " fuse faults; " +
                     std::to_string(unchanged) +
                     " change nothing that the pins show\n";
  text += std::to_string(tests.vectors.size()) + (one ? " vector for " : " vectors for ") +
          std::to_string(tests.used_rows) + (tests.used_rows == 1 ? " used row\n" : " used rows\n");
  if (unknown != 0) {
    text += std::to_string(unknown) +
            " more can only make an output unknown (X): their cells read a pin whose level the device model does not "
            "know (a combinatorial output's column, a pin the table cannot name, a register before its first clock)\n";
  }
  for (size_t f = 0; f < tests.faults.size(); ++f) {
    if (tests.verdicts[f] != FaultVerdict::undetected) continue;
    text += "not detected: " + fault_text(device, map, pins, tests.faults[f]) + "\n";
  }
  return text;
}


/*
 * Turns the differences found between two fuse maps into a text report: a comment line for each,
 * then a function table when one can be demonstrated. Vectors come from two sources, a sequence
 * from power-up for what depends on register state and single vectors for plain combinatorial
 * differences. The first map's device model then supplies the expected output levels. The finished
 * table is run on both maps and is printed when the first passes it and the second does not;
 * otherwise a comment says why there is none.
 */
#include "proofs/difference_table.h"

#include <memory>

#include "fuses/fuse_terms.h"
#include "fuses/output_pairs.h"
#include "proofs/power_up_table.h"
#include "reports/pin_names.h"
#include "sim/generated_table.h"
#include "sim/table_print.h"
#include "sim/table_run.h"

namespace {

std::string output_title(const PinTable* names, int pin) {
  return listed_name(names, pin) + " (pin " + std::to_string(pin) + ")";
}

// "A H, B L, Q0 L": the levels that show a difference, in pin order.
std::string levels_text(const PinTable* names, const OutputDifference& d) {
  std::string text;
  for (size_t pin = 1; pin < d.levels.size(); ++pin) {
    // A level of -1 marks a pin that neither function reads, so it is left out: levels {-1, 1, -1,
    // 0} with pins 1 and 3 named A and C give "with A H, C L".
    if (d.levels[pin] < 0) continue;
    if (!text.empty()) text += ", ";
    text += listed_name(names, static_cast<int>(pin)) + (d.levels[pin] != 0 ? " H" : " L");
  }
  // No pin is listed when neither function reads one, as with two constant outputs that differ.
  return text.empty() ? "whatever the levels" : "with " + text;
}

std::string comment_line(const PinTable* names, const OutputDifference& d, const std::string& first,
                         const std::string& second) {
  std::string line = "; " + output_title(names, d.pin) + ": ";
  bool registered = d.role == OutputRole::registered;
  // Must come before the rest: when the roles differ the solver is not asked, so d.levels is empty
  // and d.first and d.second keep their defaults. d.role is the first map's role, hence the second
  // map has the other one.
  if (d.roles_differ) {
    return line + (registered ? "registered" : "combinatorial") + " in " + first + ", " +
           (registered ? "combinatorial" : "registered") + " in " + second + "\n";
  }
  line += std::string(registered ? "registered: loads " : "combinatorial: ") + level_char(d.first) + " in " + first +
          ", " + level_char(d.second) + " in " + second + ", " + levels_text(names, d);
  if (d.reads_registers) line += " (levels of registers)";
  return line + "\n";
}

// A difference that one vector shows: a combinatorial output, known in the
// first map, whose levels are all inputs' that the table can name.
bool one_vector_shows(const DeviceProfile& device, const PinTable& pins, const OutputDifference& d) {
  if (d.roles_differ || d.role != OutputRole::combinatorial || d.reads_registers || d.first == level_unknown) {
    return false;
  }
  // The output needs a column of its own too, since that is where the difference is seen.
  if (!pin_has_own_name(device, pins, d.pin)) return false;
  for (size_t pin = 1; pin < d.levels.size(); ++pin) {
    if (d.levels[pin] >= 0 && !pin_has_own_name(device, pins, static_cast<int>(pin))) return false;
  }
  return true;
}

// The pins the table names: the inputs that a row in use of either map reads,
// the outputs that one feeds.
std::vector<bool> pins_in_use(const DeviceProfile& device, const FuseMapSide& first, const FuseMapSide& second) {
  std::vector<bool> used(static_cast<size_t>(device.pin_count) + 1, false);
  // The union over both maps matters: an input that only the second map reads must still be driven
  // for its effect to show.
  for (const FuseMapSide* side : {&first, &second}) {
    for (int pin = 1; pin <= device.pin_count; ++pin) {
      if (!is_output_pin(device, pin)) continue;
      for (int row : pair_rows(device, pin)) {
        if (!row_is_term_of(device, *side->map, row, pin)) continue;
        used[static_cast<size_t>(pin)] = true;
        // A literal may also be an output's feedback, which marks that output as used even if no
        // row feeds it.
        for (const FuseLiteral& literal : read_term(device, *side->map, row).literals) used[literal.pin] = true;
      }
    }
  }
  return used;
}

// The levels the first map's outputs take in each vector, as the vectors' expectations.
void expect_first_levels(const DeviceProfile& device, const FuseMapSide& first, const std::vector<std::string>& names,
                         GeneratedTests& tests) {
  auto model = std::make_unique<SimModel>();
  build_sim_model(device, *first.map, first.kinds, *model);
  // This first run is for the levels taken; its mismatches are ignored, as the vectors have no
  // expectations yet.
  TableRun run = run_table(*model, generated_table(tests, names));
  for (size_t v = 0; v < tests.vectors.size(); ++v) {
    for (int pin : tests.output_pins) {
      Level level = taken_level(run.taken[v], model->output_index[pin]);
      // Converts between two encodings: Level has H 1, L 2, X 0, while a vector has H 1, L 0 and
      // -1 for no expectation. An output that is X is therefore not checked.
      tests.vectors[v].level[pin] = static_cast<int8_t>(level == level_high ? 1 : level == level_low ? 0 : -1);
    }
  }
}

bool passes(const DeviceProfile& device, const FuseMapSide& side, const FunctionTable& table) {
  auto model = std::make_unique<SimModel>();
  build_sim_model(device, *side.map, side.kinds, *model);
  return run_table(*model, table).mismatches.empty();
}

}  // namespace

// Differing roles get a comment line but no vector of their own. The report keeps table_vectors at
// 0 unless a table is printed.
DifferenceReport difference_report(const DeviceProfile& device, const FuseMapSide& first, const FuseMapSide& second,
                                   const std::vector<OutputDifference>& differences, const PinTable* names,
                                   const std::string& first_name, const std::string& second_name) {
  PinTable numbered = numbered_pin_table(device);
  // `pins` may refer to `numbered`, which must therefore live as long as it does.
  const PinTable& pins = names ? *names : numbered;
  DifferenceReport report;
  report.text = "; " + first_name + " and " + second_name + " differ in " + std::to_string(differences.size()) +
                " of " + std::to_string(device.output_count) + " outputs:\n";
  bool roles_agree = true;
  bool needs_state = false;
  for (const OutputDifference& d : differences) {
    report.text += comment_line(names, d, first_name, second_name);
    // One pair of differing roles rules out the power-up search altogether, because that search
    // needs both maps' output sets to be of the same kinds.
    roles_agree = roles_agree && !d.roles_differ;
    // Set also for a combinatorial difference that one vector cannot show, such as one whose first
    // level is X.
    needs_state = needs_state || (!d.roles_differ && !one_vector_shows(device, pins, d));
  }
  GeneratedTests tests;
  // Only a sequence pulses the clock: one vector needs no register.
  tests.clock_pin = needs_state ? clock_pin(device, pins, first.kinds) : 0;
  std::vector<bool> used = pins_in_use(device, first, second);
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    // A pin without its own name cannot head a column, so it is neither driven nor checked.
    if (!used[static_cast<size_t>(pin)] || !pin_has_own_name(device, pins, pin)) continue;
    if (is_output_pin(device, pin))
      tests.output_pins.push_back(pin);
    else if (owns_input_column(device, pin))
      tests.input_pins.push_back(pin);
  }
  // A sequence from power-up for what needs the registers' levels, then one
  // vector for each difference that needs none.
  bool from_power_up = roles_agree && needs_state && add_power_up_vectors(device, first, second, tests);
  // Counted before the single vectors are appended. The sequence has to stay at the front, as it
  // starts from the power-up state; the single vectors read no register and can follow any state.
  size_t sequence = tests.vectors.size();
  if (needs_state) {
    report.text += from_power_up ? "; the table's first " + std::to_string(sequence) +
                                       " vectors run from power-up to levels where they differ\n"
                                 : "; no sequence from power-up within the search's bounds shows the differences "
                                   "that one vector cannot show\n";
  }
  for (const OutputDifference& d : differences) {
    if (!one_vector_shows(device, pins, d)) continue;
    TestVector v;
    for (size_t pin = 0; pin < d.levels.size(); ++pin) v.level[pin] = d.levels[pin];
    // d.levels ends at the device's pin count while a vector has room for max_pins: with 40 pins
    // the loop above fills 0 to 40 and this one the rest.
    for (size_t pin = d.levels.size(); pin <= max_pins; ++pin) v.level[pin] = -1;
    tests.vectors.push_back(v);
  }
  if (tests.vectors.empty()) return report;
  std::vector<std::string> column_names(static_cast<size_t>(device.pin_count) + 1);
  for (int pin = 1; pin <= device.pin_count; ++pin) column_names[static_cast<size_t>(pin)] = listed_name(&pins, pin);
  // Fills in the expectations, so it must run before the final table is built from the same
  // vectors.
  expect_first_levels(device, first, column_names, tests);
  FunctionTable table = generated_table(tests, column_names);
  // Tested on the models rather than assumed: the second map may still pass, for example where the
  // differing output is X in the first map and so goes unchecked.
  if (!passes(device, first, table) || passes(device, second, table)) {
    report.text +=
        "; (no table: the vectors found do not pass on " + first_name + " and fail on " + second_name + ")\n";
    return report;
  }
  report.text += "; a table that passes on " + first_name + " and fails on " + second_name + ":\n" + table_text(table);
  report.table_vectors = static_cast<int>(tests.vectors.size());
  return report;
}

/*
 * Turns a fuse map into sum-of-terms logic and works out what one flipped fuse does to it.
 * build_term_logic fills the TermLogic that the other functions read, and reload_term_logic
 * refreshes the part a fault touches. From there a fault goes through fault_effects, then either
 * to effect_goals, which states what a vector must achieve, or to effect_lanes, which tells which
 * of a batch of vectors show it. The lane functions keep a true mask and a false mask, a lane in
 * neither being X, and need row_lanes computed first.
 */
#include "sim/fault_goals.h"

#include <algorithm>

#include "fuses/output_pairs.h"

namespace {

constexpr uint64_t all_lanes = ~uint64_t{0};

// The sum of an output's rows other than `skipped`, with `extra` (when given) ORed in.
TermLanes sum_lanes(const TermLogic& logic, const std::vector<TermLanes>& rows, int pin, int skipped,
                    const TermLanes* extra) {
  // With no rows the OR is false in all lanes. A row adds its true lanes and keeps the sum false
  // only where it is false itself: rows with true 001, false 110 and true 000, false 010 give true
  // 001, false 010, and lane 2 is X. Rows count from 1, so a `skipped` of 0 skips nothing.
  TermLanes sum{0, all_lanes};
  for (int row : logic.output_rows[pin]) {
    if (row == skipped) continue;
    sum.is_true |= rows[static_cast<size_t>(row)].is_true;
    sum.is_false &= rows[static_cast<size_t>(row)].is_false;
  }
  if (extra != nullptr) {
    sum.is_true |= extra->is_true;
    sum.is_false &= extra->is_false;
  }
  return sum;
}

// The faulty term of an AND cell fault: the literal of `column` added or taken away.
FuseTerm changed_term(const DeviceProfile& device, const FuseMap& map, const FuseTerm& term, int row, int column) {
  FuseTerm changed = term;
  FuseLiteral literal = column_literal(device, column);
  if (and_cell(device, map, column, row)) {
    // Blown made intact: one more literal.
    changed.literals.push_back(literal);
  } else {
    auto& l = changed.literals;
    // Matched by column, not by pin, so a literal on the pin's other column stays in the term.
    l.erase(std::remove_if(l.begin(), l.end(), [&](const FuseLiteral& x) { return x.column == literal.column; }),
            l.end());
  }
  // The flag copied from `term` may no longer hold: a literal added can contradict one already
  // there, and one taken away can end a contradiction.
  changed.dead = never_true(changed);
  return changed;
}

}  // namespace

namespace {

// An output's rows, kind, role and polarity.
void load_output(const DeviceProfile& device, const FuseMap& map, int pin, TermLogic& logic) {
  // This also runs on outputs already loaded, whose rows would otherwise be listed twice.
  logic.output_rows[pin].clear();
  logic.polarity_blown[pin] = polarity_blown(map, pin);
  int set = device.pins[pin].output_set;
  bool live = false;
  for (int row : pair_rows(device, pin)) {
    if (!row_feeds(map, row, pin)) continue;
    logic.output_rows[pin].push_back(row);
    // Reads the dead flags, so logic.rows must be up to date before this is called.
    live = live || !logic.rows[static_cast<size_t>(row)].dead;
  }
  logic.registered[pin] = logic.kinds.registered(set);
  logic.role[pin] = !logic.registered[pin] || !logic.clocked ? PinRole::unknown
                    : live                                   ? PinRole::state
                                                             : PinRole::fixed;
  // A sum that no row makes true is false: the level is its complement unless the polarity cell is blown.
  logic.fixed_level[pin] = polarity_blown(map, pin) ? 0 : 1;
}

}  // namespace

void build_term_logic(const DeviceProfile& device, const FuseMap& map, SetKinds kinds,
                      const bool (&drivable)[max_pins + 1], bool clocked, TermLogic& logic) {
  logic.device = &device;
  logic.kinds = kinds;
  logic.clocked = clocked;
  logic.rows.assign(static_cast<size_t>(device.rows) + 1, FuseTerm{});
  // All rows are read before the pin loop, since load_output needs their terms.
  for (int row = 1; row <= device.rows; ++row) logic.rows[static_cast<size_t>(row)] = read_term(device, map, row);
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    logic.output_rows[pin].clear();
    logic.registered[pin] = false;
    logic.polarity_blown[pin] = polarity_blown(map, pin);
    if (device.pins[pin].output_set != 0) {
      load_output(device, map, pin, logic);
    } else {
      logic.role[pin] = !owns_input_column(device, pin) ? PinRole::none
                        : drivable[pin]                 ? PinRole::input
                                                        : PinRole::unknown;
    }
  }
}

void reload_term_logic(const FuseMap& map, const FuseFault& fault, TermLogic& logic) {
  const DeviceProfile& device = *logic.device;
  if (fault.kind == FaultKind::polarity) {
    load_output(device, map, fault.pin, logic);
    return;
  }
  logic.rows[static_cast<size_t>(fault.row)] = read_term(device, map, fault.row);
  // The row may feed either output of its pair, and a changed dead flag can move an output between
  // state and fixed, so both are loaded again, after the row.
  int first = row_pair_first_pin(device, fault.row);
  load_output(device, map, first, logic);
  load_output(device, map, device.pins[first].partner, logic);
}

// Both `logic` and `map` must be without the fault: the change is found by reading the cell's
// present state and taking the opposite.
std::vector<FaultEffect> fault_effects(const TermLogic& logic, const FuseMap& map, const FuseFault& fault) {
  const DeviceProfile& device = *logic.device;
  std::vector<FaultEffect> effects;
  if (fault.kind == FaultKind::polarity) {
    effects.push_back({FaultEffect::inverts, fault.pin, 0, {}});
    return effects;
  }
  const FuseTerm& term = logic.rows[static_cast<size_t>(fault.row)];
  if (fault.kind == FaultKind::steering) {
    bool joins = !row_feeds(map, fault.row, fault.pin);
    effects.push_back({joins ? FaultEffect::joins : FaultEffect::leaves, fault.pin, fault.row, {}});
    return effects;
  }
  FuseTerm changed = changed_term(device, map, term, fault.row, fault.column);
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!is_output_pin(device, pin)) continue;
    const std::vector<int>& rows = logic.output_rows[pin];
    // A row steered to both outputs of its pair gives two effects, each with its own copy of the
    // faulty term.
    if (std::find(rows.begin(), rows.end(), fault.row) != rows.end()) {
      effects.push_back({FaultEffect::changes, pin, fault.row, changed});
    }
  }
  return effects;
}

// The goals point at terms inside `logic` and `effect`, so both must stay alive and unchanged
// while the goals are used.
std::vector<TermGoal> effect_goals(const TermLogic& logic, const FaultEffect& effect) {
  const std::vector<int>& rows = logic.output_rows[effect.pin];
  auto others = [&](int skipped) {
    std::vector<const FuseTerm*> terms;
    for (int row : rows) {
      if (row != skipped) terms.push_back(&logic.rows[static_cast<size_t>(row)]);
    }
    return terms;
  };
  const FuseTerm* row = effect.row != 0 ? &logic.rows[static_cast<size_t>(effect.row)] : nullptr;
  std::vector<TermGoal> goals;
  switch (effect.kind) {
    case FaultEffect::joins:
    // One goal serves both kinds. A leaving row is among the output's rows and has to be skipped;
    // a joining row is not, so all of them must be false.
    case FaultEffect::leaves: goals.push_back({row, others(effect.row)}); break;
    case FaultEffect::changes: {
      TermGoal was_true{row, others(effect.row)};
      was_true.false_terms.push_back(&effect.changed);
      TermGoal now_true{&effect.changed, others(effect.row)};
      now_true.false_terms.push_back(row);
      goals.push_back(was_true);
      goals.push_back(now_true);
      break;
    }
    case FaultEffect::inverts:
      // No term has to be true here and all rows must be false; each goal after it asks for one
      // true row and nothing else. An output with two rows gets three goals.
      goals.push_back({nullptr, others(0)});
      for (int r : rows) goals.push_back({&logic.rows[static_cast<size_t>(r)], {}});
      break;
  }
  return goals;
}

TermLanes term_lanes(const FuseTerm& term, const PinLanes& pins) {
  // A dead term is false even where its pins are X, which the literals alone would not show.
  if (term.dead) return {0, all_lanes};
  // A term without literals is true in all lanes. For A high and B low, with A high in 011 and low
  // in 100, and B low in 001, the result is true 001, false 100, and lane 1 is X.
  TermLanes lanes{all_lanes, 0};
  for (const FuseLiteral& l : term.literals) {
    uint64_t holds = l.high ? pins.high[l.pin] : pins.low[l.pin];
    uint64_t fails = l.high ? pins.low[l.pin] : pins.high[l.pin];
    lanes.is_true &= holds;
    lanes.is_false |= fails;
  }
  // Matters only where a pin is marked both high and low in one lane: false wins, so no lane is in
  // both masks.
  lanes.is_true &= ~lanes.is_false;
  return lanes;
}

std::vector<TermLanes> row_lanes(const TermLogic& logic, const PinLanes& pins) {
  std::vector<TermLanes> lanes(logic.rows.size());
  for (size_t row = 1; row < logic.rows.size(); ++row) lanes[row] = term_lanes(logic.rows[row], pins);
  return lanes;
}

TermLanes output_lanes(const TermLogic& logic, const std::vector<TermLanes>& rows, int pin) {
  TermLanes sum = sum_lanes(logic, rows, pin, 0, nullptr);
  // Taking the complement swaps the two masks, which leaves X lanes X.
  return logic.polarity_blown[pin] ? sum : TermLanes{sum.is_false, sum.is_true};
}

// `rows` must come from row_lanes with the same `pins`. Sums are compared without the polarity,
// since inverting both sides does not alter where they differ.
uint64_t effect_lanes(const TermLogic& logic, const std::vector<TermLanes>& rows, const FaultEffect& effect,
                      const PinLanes& pins) {
  TermLanes good = sum_lanes(logic, rows, effect.pin, 0, nullptr);
  if (effect.kind == FaultEffect::inverts) return good.is_true | good.is_false;
  TermLanes faulty;
  switch (effect.kind) {
    case FaultEffect::joins:
      faulty = sum_lanes(logic, rows, effect.pin, 0, &rows[static_cast<size_t>(effect.row)]);
      break;
    case FaultEffect::leaves: faulty = sum_lanes(logic, rows, effect.pin, effect.row, nullptr); break;
    default: {
      TermLanes changed = term_lanes(effect.changed, pins);
      faulty = sum_lanes(logic, rows, effect.pin, effect.row, &changed);
      break;
    }
  }
  return (good.is_true & faulty.is_false) | (good.is_false & faulty.is_true);
}

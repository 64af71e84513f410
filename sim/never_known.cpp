#include "sim/never_known.h"

#include <bit>
#include <cstddef>
#include <vector>

namespace {

// Whether a pulse can load a known level into output o while the registers of
// `unknown` are X: some row steered to it can be true (a true sum), or all of
// them false at once (a false sum). Rows that hold both columns of a pin are
// never true, so they take no part.
bool can_become_known(const TermLogic& logic, const SimModel& model, uint64_t unknown, int o) {
  bool assignable[max_pins + 1] = {};
  for (int pin = 1; pin <= logic.device->pin_count; ++pin) {
    int r = model.output_index[pin];
    bool free_register = r >= 0 && logic.registered[pin] && !(unknown >> r & 1);
    assignable[pin] = logic.role[pin] == PinRole::input || (free_register && logic.role[pin] != PinRole::unknown);
  }
  std::vector<const FuseTerm*> rows;
  for (int row : logic.output_rows[model.output_pins[o]]) {
    const FuseTerm& term = logic.rows[static_cast<size_t>(row)];
    if (term.dead) continue;
    rows.push_back(&term);
    PinLevels levels;
    if (solve_goal({&term, {}}, assignable, levels)) return true;
  }
  PinLevels levels;
  return solve_goal({nullptr, rows}, assignable, levels);
}

}  // namespace

uint64_t never_known_registers(const TermLogic& logic, const SimModel& model, bool clocked) {
  uint64_t unknown = model.registered;
  if (!clocked) return unknown;
  for (bool changed = true; changed;) {
    changed = false;
    for (uint64_t left = unknown; left != 0; left &= left - 1) {
      int o = std::countr_zero(left);
      if (can_become_known(logic, model, unknown, o)) {
        unknown &= ~(uint64_t{1} << o);
        changed = true;
      }
    }
  }
  return unknown;
}

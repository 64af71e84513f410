/*
 * Tries a fault's goals, turns solved levels into vectors, packs vectors into bit lanes and
 * gathers the lanes that show a fault.
 */
#include "sim/test_context.h"

bool TestContext::solve_fault(size_t f, const bool (&assignable)[max_pins + 1], PinLevels& levels) const {
  for (const TermGoal& goal : goals[f]) {
    // A failed solve_goal leaves `levels` as it was, so the next goal starts from the same levels.
    if (solve_goal(goal, assignable, levels)) return true;
  }
  return false;
}

TestVector TestContext::filled(const PinLevels& levels, bool pulse) {
  TestVector v;
  for (int8_t& l : v.level) l = -1;
  for (int pin : out.input_pins) v.level[pin] = levels.level[pin] >= 0 ? levels.level[pin] : fill.next();
  v.pulse = pulse;
  return v;
}

PinLanes TestContext::lanes_of(const TestVector* vectors, size_t count, const PinLevels& held) const {
  PinLanes lanes;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    for (size_t i = 0; i < count; ++i) {
      int8_t level = logic.role[pin] == PinRole::input ? vectors[i].level[pin] : held.level[pin];
      // Bit i belongs to vector i; a level of -1 sets neither bit, which leaves the pin unknown in
      // that lane.
      if (level == 1) lanes.high[pin] |= uint64_t{1} << i;
      if (level == 0) lanes.low[pin] |= uint64_t{1} << i;
    }
  }
  return lanes;
}

uint64_t TestContext::shown_in(size_t f, const std::vector<TermLanes>& rows, const PinLanes& lanes) const {
  uint64_t shown = 0;
  for (const FaultEffect& effect : effects[f]) shown |= effect_lanes(logic, rows, effect, lanes);
  return shown;
}

/*
 * Lists the map's faults, derives each one's effects and goals, then tries to solve them under
 * successive pin constraints; the first success sets the plan.
 */
#include "sim/fault_plans.h"

void plan_faults(TestContext& c) {
  c.out.faults = fuse_faults(c.device, c.map);
  size_t n = c.out.faults.size();
  c.out.verdicts.assign(n, FaultVerdict::undecided);
  c.out.details.assign(n, FaultDetail{});
  c.plans.assign(n, Plan::none);
  c.effects.resize(n);
  c.goals.resize(n);
  for (size_t f = 0; f < n; ++f) {
    c.effects[f] = fault_effects(c.logic, c.map, c.out.faults[f]);
    for (const FaultEffect& effect : c.effects[f]) {
      // Goals point into c.effects[f] and c.logic, so neither may be rebuilt while they are in
      // use.
      for (const TermGoal& goal : effect_goals(c.logic, effect)) c.goals[f].push_back(goal);
    }
    if (c.effects[f].empty()) {
      c.out.verdicts[f] = FaultVerdict::unchanged;
      continue;
    }
    bool registered = c.logic.registered[c.effects[f][0].pin];
    PinLevels levels = c.after_clock;
    if (!registered && c.solve_fault(f, c.may_drive, levels)) {
      c.plans[f] = Plan::one_vector;
      continue;
    }
    levels = c.after_clock;
    if (c.solve_fault(f, c.may_drive_or_hold, levels)) {
      c.plans[f] = Plan::from_state;
      continue;
    }
    PinLevels free;
    // Neither verdict sets a plan, so measure_table passes these faults over.
    c.out.verdicts[f] = c.solve_fault(f, c.any_level, free) ? FaultVerdict::unknown_only : FaultVerdict::unchanged;
  }
}

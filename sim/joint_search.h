#pragma once
// The search of the states that the good and the faulty machine reach
// together, breadth first from a given pair: the shortest sequence of vectors
// that shows the fault, or the proof that none does (every pair reachable has
// been seen and none shows it), or the limit that stopped the search.

#include <vector>

#include "sim/step_solver.h"

struct SearchStep {
  PinLevels inputs;
  bool pulse = false;
};

struct JointOutcome {
  enum Kind : uint8_t { shown, never_shown, limit } kind = limit;
  std::vector<SearchStep> steps;  // shown: the vectors, from the pair searched from
  int states = 0;                 // the pairs of states seen
  uint64_t ever_known = 0;        // the good machine's registers known in some pair seen
  bool out_of_calls = false;      // limit: the solver calls ran out (else the pairs did)
};

// `max_states`: the pairs of states it keeps; it stops too when
// machines.calls_left runs out.
JointOutcome search_joint(const StepMachines& machines, const JointState& from, int max_states);

#pragma once
// The search of the states that the good and the faulty machine reach
// together, breadth first from a given pair: the shortest sequence of vectors
// that shows the fault, or the proof that none does (every pair reachable has
// been seen and none shows it), or the limit that stopped the search.

#include <chrono>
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
  bool timed_out = false;         // limit: the time ran out (else the pairs did)
};

struct SearchLimits {
  int max_states = 0;
  std::chrono::steady_clock::time_point deadline;
};

JointOutcome search_joint(const StepMachines& machines, const JointState& from, const SearchLimits& limits);

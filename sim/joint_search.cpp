/*
 * Walks pairs of good and faulty states in a list that is both the queue and the record of the
 * search tree. A pair is tested for a visible difference, first in its registers and then through
 * the solver, before its successors are appended with a link to it. Following the links back from
 * the pair that shows the fault gives the vectors.
 */
#include "sim/joint_search.h"

#include <unordered_map>

namespace {

struct Node {
  JointState state;
  int parent;        // -1 for the pair searched from
  PinLevels inputs;  // the pulse that leads here from the parent
};

// A different multiplier per mask keeps equal masks from cancelling in the XOR.
struct StateHash {
  size_t operator()(const JointState& s) const {
    uint64_t h = s.good.high * 0x9E3779B97F4A7C15ULL;
    h ^= (s.good.low + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
    h ^= (s.faulty.high + 0x165667B19E3779F9ULL) * 0x27D4EB2F165667C5ULL;
    h ^= (s.faulty.low + 0x85EBCA77C2B2AE63ULL) * 0x94D049BB133111EBULL;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

void path_to(const std::vector<Node>& nodes, int at, std::vector<SearchStep>& steps) {
  std::vector<int> chain;
  // The links run from end to start, so the pulses are collected and then replayed in reverse; the
  // root has none and adds no step.
  for (int n = at; nodes[static_cast<size_t>(n)].parent >= 0; n = nodes[static_cast<size_t>(n)].parent)
    chain.push_back(n);
  for (auto n = chain.rbegin(); n != chain.rend(); ++n) steps.push_back({nodes[static_cast<size_t>(*n)].inputs, true});
}

// Whether a checked registered output is known in both and differs.
bool registers_differ(const StepMachines& m, const JointState& s) {
  // An unknown level has neither bit set, so it does not count as a difference.
  uint64_t differ = (s.good.high & s.faulty.low) | (s.good.low & s.faulty.high);
  return (differ & m.tracked & m.observed & m.checked) != 0;
}

}  // namespace

JointOutcome search_joint(const StepMachines& machines, const JointState& from, int max_states) {
  JointOutcome out;
  std::vector<Node> nodes;
  std::unordered_map<JointState, int, StateHash> seen;
  nodes.push_back({from, -1, PinLevels()});
  seen.emplace(from, 0);
  StepSolver solver(machines);
  PinLevels inputs;
  JointState to;
  for (size_t n = 0; n < nodes.size(); ++n) {
    // A copy, because push_back below may move the nodes.
    const JointState state = nodes[n].state;
    out.ever_known |= state.good.high | state.good.low;
    if (registers_differ(machines, state)) {
      out.kind = JointOutcome::shown;
      path_to(nodes, static_cast<int>(n), out.steps);
      break;
    }
    if (*machines.calls_left <= 0) {
      out.out_of_calls = true;
      break;
    }
    solver.load(state);
    if (solver.shows(inputs)) {
      out.kind = JointOutcome::shown;
      path_to(nodes, static_cast<int>(n), out.steps);
      out.steps.push_back({inputs, false});
      break;
    }
    bool full = false;
    while (!full && solver.next(inputs, to)) {
      if (seen.count(to) != 0) continue;
      if (static_cast<int>(nodes.size()) >= max_states) {
        full = true;
        break;
      }
      if (*machines.calls_left <= 0) {
        out.out_of_calls = full = true;
        break;
      }
      seen.emplace(to, static_cast<int>(nodes.size()));
      nodes.push_back({to, static_cast<int>(n), inputs});
    }
    if (full) break;
    // No pair is left to expand: if the first pair leads only to itself, n is 0 and the size 1,
    // and the search is closed.
    if (n + 1 == nodes.size()) out.kind = JointOutcome::never_shown;
  }
  out.states = static_cast<int>(nodes.size());
  return out;
}

#include "sim/single_vector_tests.h"

#include <algorithm>

#include "sim/device_model.h"
#include "sim/vector_cover.h"

namespace {

// How many further faults one vector tries to take in.
constexpr int merge_tries = 256;

}  // namespace

std::vector<TestVector> one_vector_tests(TestContext& c) {
  // The faults of the outputs in turn, so that the faults a vector tries to
  // take in are those of other outputs as much as of its own; for each
  // output first the literals taken out of a term, which need a vector of
  // their own each, then the rest, which those vectors mostly show already.
  std::vector<size_t> targets;
  std::vector<std::pair<int, size_t>> turns;
  int rank[max_pins + 1] = {};
  for (int pass : {0, 1}) {
    for (size_t f = 0; f < c.plans.size(); ++f) {
      bool narrow = c.out.faults[f].kind == FaultKind::and_cell && !fault_cell_blown(c.device, c.map, c.out.faults[f]);
      if (c.plans[f] == Plan::one_vector && narrow == (pass == 0)) turns.push_back({rank[c.effects[f][0].pin]++, f});
    }
  }
  std::stable_sort(turns.begin(), turns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& turn : turns) targets.push_back(turn.second);
  std::vector<bool> shown(targets.size(), false);
  std::vector<bool> tried(targets.size(), false);
  std::vector<TestVector> vectors;
  size_t next = 0;
  for (;;) {
    size_t first = vectors.size();
    while (vectors.size() - first < lanes_per_batch) {
      while (next < targets.size() && (shown[next] || tried[next])) ++next;
      if (next == targets.size()) break;
      PinLevels levels = c.after_clock;
      tried[next] = c.solve_fault(targets[next], c.may_drive, levels);
      int tries = 0;
      for (size_t t = next + 1; t < targets.size() && tries < merge_tries; ++t) {
        if (shown[t] || tried[t]) continue;
        ++tries;
        tried[t] = c.solve_fault(targets[t], c.may_drive, levels);
      }
      vectors.push_back(c.filled(levels, false));
    }
    if (vectors.size() == first) break;
    PinLanes lanes = c.lanes_of(vectors.data() + first, vectors.size() - first, c.after_clock);
    std::vector<TermLanes> rows = row_lanes(c.logic, lanes);
    uint64_t made = batch_lanes(vectors.size() - first);
    for (size_t t = 0; t < targets.size(); ++t) {
      if (!shown[t] && (c.shown_in(targets[t], rows, lanes) & made) != 0) shown[t] = true;
    }
  }
  return fewest_vectors(c, vectors, targets);
}

/*
 * Keeps a small set of vectors by a greedy cover. Batches of vectors are first evaluated as lanes
 * to list the targets that each vector shows; a priority queue then picks vectors until none left
 * adds a target.
 */
#include "sim/vector_cover.h"

#include <algorithm>
#include <bit>
#include <queue>

#include "sim/device_model.h"

std::vector<TestVector> fewest_vectors(const TestContext& c, const std::vector<TestVector>& vectors,
                                       const std::vector<size_t>& targets) {
  std::vector<std::vector<uint32_t>> shows(vectors.size());
  for (size_t first = 0; first < vectors.size(); first += lanes_per_batch) {
    size_t count = std::min<size_t>(lanes_per_batch, vectors.size() - first);
    PinLanes lanes = c.lanes_of(vectors.data() + first, count, c.after_clock);
    std::vector<TermLanes> rows = row_lanes(c.logic, lanes);
    for (size_t t = 0; t < targets.size(); ++t) {
      // Clearing the lowest set bit each time, m = 0b101 records t for vectors first and first +
      // 2.
      for (uint64_t m = c.shown_in(targets[t], rows, lanes) & batch_lanes(count); m != 0; m &= m - 1) {
        shows[first + static_cast<size_t>(std::countr_zero(m))].push_back(static_cast<uint32_t>(t));
      }
    }
  }
  std::vector<bool> covered(targets.size(), false);
  std::vector<bool> kept(vectors.size(), false);
  std::priority_queue<std::pair<size_t, size_t>> best;  // (faults not yet covered, vector), counts possibly stale
  for (size_t v = 0; v < vectors.size(); ++v) best.push({shows[v].size(), v});
  while (!best.empty()) {
    auto [count, v] = best.top();
    best.pop();
    size_t now = 0;
    for (uint32_t t : shows[v]) now += !covered[t];
    if (now == 0) continue;
    // Coverage only grows, so a queued count is never too low. With 5 queued and 3 left, the
    // vector goes back if the next entry says 4, but is kept if it says 3.
    if (now < count && !best.empty() && now < best.top().first) {
      best.push({now, v});
      continue;
    }
    kept[v] = true;
    for (uint32_t t : shows[v]) covered[t] = true;
  }
  std::vector<TestVector> result;
  for (size_t v = 0; v < vectors.size(); ++v) {
    if (kept[v]) result.push_back(vectors[v]);
  }
  return result;
}

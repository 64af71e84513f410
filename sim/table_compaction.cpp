#include "sim/table_compaction.h"

#include <algorithm>
#include <map>
#include <utility>

#include "sim/device_model.h"
#include "sim/fault_simulation.h"

namespace {

// How much re-running the drops may cost, in faults times batches run, as a
// multiple of one run of every detected fault over the whole table: a count,
// not a time, so that every machine writes the same table.
constexpr size_t rerun_budget = 6;

size_t batches_of(size_t vectors) { return (vectors + lanes_per_batch - 1) / lanes_per_batch; }

// For each position of the table, the latest earlier one where the good map's
// registered outputs held the same levels (not_shown for none).
std::vector<size_t> same_state_before(const std::vector<OutputLevels>& states) {
  std::map<std::pair<uint64_t, uint64_t>, size_t> seen;
  std::vector<size_t> before(states.size(), not_shown);
  for (size_t i = 0; i < states.size(); ++i) {
    auto [at, fresh] = seen.try_emplace({states[i].high, states[i].low}, i);
    if (!fresh) before[i] = std::exchange(at->second, i);
  }
  return before;
}

// The first position from which dropping up to b loses no fault for sure:
// after the first showing of every fault shown only before b.
size_t first_after_lost(const std::vector<size_t>& first, const std::vector<size_t>& last, size_t b) {
  size_t a = 0;
  for (size_t k = 0; k < first.size(); ++k) {
    if (last[k] < b) a = std::max(a, first[k] + 1);
  }
  return a;
}

// Whether run [a, b) of `table` goes, `rest` following it (last vector
// first); re-running costs `budget`.
bool drops(const TestContext& c, const std::vector<TestVector>& table, const std::vector<TestVector>& rest,
           const std::vector<size_t>& detected, const std::vector<size_t>& first, std::vector<size_t>& last, size_t a,
           size_t b, size_t& budget) {
  if (a == not_shown) return false;
  std::vector<size_t> rerun;
  for (size_t k = 0; k < detected.size(); ++k) {
    if (first[k] >= a && last[k] < b) return false;
    if (first[k] >= a) rerun.push_back(detected[k]);
  }
  size_t cost = rerun.size() * batches_of(a + rest.size());
  if (cost > budget) return false;
  budget -= cost;
  std::vector<TestVector> shorter(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(a));
  shorter.insert(shorter.end(), rest.rbegin(), rest.rend());
  std::vector<size_t> shown = showing_vectors(c, shorter, rerun, false);
  if (std::find(shown.begin(), shown.end(), not_shown) != shown.end()) return false;
  // The faults shown from a on are now shown only after the run.
  for (size_t& l : last) {
    if (l >= a) l = not_shown - 1;
  }
  return true;
}

}  // namespace

// Where the search stopped at a limit it has spent its time already, and the
// table stays as it is.
//
// Dropping a run [a, b) whose end state is its start state, or that the
// vector after it sets the same state after whatever state, leaves the good
// map's levels after it as they were. A fault is surely lost when every
// vector that shows it lies in the run; any other fault whose first showing
// is at or after `a` is run again on the shorter table, since its own
// registers may reach the rest in another state.
void compact_table(TestContext& c) {
  const std::vector<TestVector> table = c.out.vectors;
  c.out.uncompacted = table;
  std::vector<size_t> detected;
  for (size_t f = 0; f < c.plans.size(); ++f) {
    if (c.out.verdicts[f] == FaultVerdict::undecided) return;
    if (c.plans[f] != Plan::none && c.out.verdicts[f] == FaultVerdict::detected) detected.push_back(f);
  }
  if (detected.empty() || table.size() < 2) return;
  std::vector<size_t> first = showing_vectors(c, table, detected, false);
  std::vector<size_t> last = showing_vectors(c, table, detected, true);
  std::vector<size_t> before = same_state_before(good_states(c, table));
  size_t budget = rerun_budget * detected.size() * batches_of(table.size());
  std::vector<bool> resets = resetting_vectors(c, table);
  std::vector<TestVector> rest;  // what follows position b once shortened, last vector first
  bool rest_resets = true;       // whether the rest's first vector (if any) sets the same state whatever precedes it
  size_t b = table.size();
  while (b > 0) {
    size_t a = rest_resets ? first_after_lost(first, last, b) : not_shown;
    if (drops(c, table, rest, detected, first, last, before[b], b, budget)) {
      b = before[b];
    } else if (a < b && a != before[b] && drops(c, table, rest, detected, first, last, a, b, budget)) {
      b = a;
    } else {
      rest_resets = resets[b - 1];
      rest.push_back(table[b - 1]);
      --b;
    }
  }
  c.out.vectors.assign(rest.rbegin(), rest.rend());
  // The shorter table must show every fault that the whole one shows, as
  // measured afresh; where it does not, the whole table stands.
  std::vector<FaultVerdict> verdicts = c.out.verdicts;
  std::vector<FaultDetail> details = c.out.details;
  measure_table(c);
  if (c.out.verdicts != verdicts) {
    c.out.vectors = table;
    c.out.verdicts = verdicts;
    c.out.details = details;
  }
}

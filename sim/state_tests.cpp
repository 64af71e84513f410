#include "sim/state_tests.h"

#include <algorithm>
#include <map>
#include <string>

#include "sim/device_model.h"
#include "sim/fault_simulation.h"

namespace {

// The bounds of the search for states: how many states it keeps, how many
// clock pulses it goes from power-up, how many further faults one vector tries
// to take in.
constexpr int max_states = 256;
constexpr int max_clocks = 16;
constexpr int merge_tries = 256;
// How many states before the one a fault needs the search goes back.
constexpr int max_back = 3;
// The inputs that registered outputs read, all of whose levels each state tries
// when there are no more of them than this; beyond, a sample.
constexpr int all_levels_inputs = 5;
constexpr int sampled_steps = 16;
// How many faults the search aims at, over both passes.
constexpr int max_tries = 2000;

struct StateNode {
  PinLevels levels;  // the registered outputs' levels
  int parent;        // -1 for power-up
  TestVector step;   // the vector (a pulse) that leads here from the parent
  int clocks;        // the pulses from power-up
};

class StateSearch {
 public:
  explicit StateSearch(TestContext& c) : c_(c) {}

  void run(std::vector<TestVector>& sequence) {
    build_states();
    add_state_units(sequence);
  }

 private:
  bool has_state_faults() const {
    return std::find(c_.plans.begin(), c_.plans.end(), Plan::from_state) != c_.plans.end();
  }

  std::string state_key(const PinLevels& levels) const {
    std::string key;
    for (int pin = 1; pin <= c_.device.pin_count; ++pin) {
      if (c_.logic.registered[pin]) key += static_cast<char>('1' + levels.level[pin]);
    }
    return key;
  }

  // The registered outputs' levels after a pulse in each of `count` vectors from `state`.
  std::vector<PinLevels> next_states(const PinLevels& state, const TestVector* vectors, size_t count) const {
    PinLanes lanes = c_.lanes_of(vectors, count, state);
    std::vector<TermLanes> rows = row_lanes(c_.logic, lanes);
    std::vector<PinLevels> next(count);
    for (int pin = 1; pin <= c_.device.pin_count; ++pin) {
      if (!c_.logic.registered[pin]) continue;
      TermLanes level = output_lanes(c_.logic, rows, pin);
      for (size_t i = 0; i < count; ++i) {
        next[i].level[pin] = (level.is_true >> i & 1) ? 1 : (level.is_false >> i & 1) ? 0 : -1;
      }
    }
    return next;
  }

  // The states within reach from power-up, nearest first.
  void build_states() {
    if (c_.out.clock_pin == 0 || !has_state_faults()) return;
    std::vector<int> read;  // the inputs that registered outputs' rows read
    for (int pin = 1; pin <= c_.device.pin_count; ++pin) {
      if (!c_.logic.registered[pin]) continue;
      for (int row : c_.logic.output_rows[pin]) {
        for (const FuseLiteral& l : c_.logic.rows[static_cast<size_t>(row)].literals) {
          if (c_.logic.role[l.pin] == PinRole::input && std::find(read.begin(), read.end(), l.pin) == read.end()) {
            read.push_back(l.pin);
          }
        }
      }
    }
    std::map<std::string, int> seen;
    states_.push_back({PinLevels(), -1, {}, 0});
    seen[state_key(states_[0].levels)] = 0;
    for (size_t s = 0; s < states_.size() && states_.size() < max_states; ++s) {
      if (states_[s].clocks >= max_clocks) continue;
      std::vector<TestVector> steps;
      if (read.size() <= all_levels_inputs) {
        for (uint32_t bits = 0; bits < (1u << read.size()); ++bits) {
          PinLevels levels;
          for (size_t i = 0; i < read.size(); ++i) levels.level[read[i]] = static_cast<int8_t>(bits >> i & 1);
          steps.push_back(c_.filled(levels, true));
        }
      }
      while (steps.size() < lanes_per_batch && steps.size() < read.size() + sampled_steps) {
        steps.push_back(c_.filled(PinLevels(), true));
      }
      std::vector<PinLevels> next = next_states(states_[s].levels, steps.data(), steps.size());
      for (size_t i = 0; i < steps.size() && states_.size() < max_states; ++i) {
        auto [at, added] = seen.emplace(state_key(next[i]), static_cast<int>(states_.size()));
        if (!added) continue;
        states_.push_back({next[i], static_cast<int>(s), steps[i], states_[s].clocks + 1});
      }
    }
  }

  void append_path(int state, std::vector<TestVector>& vectors) const {
    std::vector<const TestVector*> steps;
    for (int s = state; states_[static_cast<size_t>(s)].parent >= 0; s = states_[static_cast<size_t>(s)].parent) {
      steps.push_back(&states_[static_cast<size_t>(s)].step);
    }
    for (auto i = steps.rbegin(); i != steps.rend(); ++i) vectors.push_back(**i);
  }

  // The vector that shows fault f from `state`, if any: with a pulse when the
  // fault changes what registered outputs load. It takes in every further
  // fault not yet aimed at whose goal fits, as far as `merge` tries.
  bool vector_at(size_t f, const PinLevels& state, int merge, TestVector& vector) {
    PinLevels levels = state;
    for (int pin = 1; pin <= c_.device.pin_count; ++pin) {
      if (!c_.logic.registered[pin]) levels.level[pin] = -1;
    }
    if (!c_.solve_fault(f, c_.may_drive, levels)) return false;
    bool pulse = c_.logic.registered[c_.effects[f][0].pin];
    aimed_[f] = true;
    for (size_t g = f + 1; g < c_.plans.size() && merge > 0; ++g) {
      if (c_.plans[g] != Plan::from_state || aimed_[g] || c_.out.verdicts[g] == FaultVerdict::detected ||
          c_.logic.registered[c_.effects[g][0].pin] != pulse) {
        continue;
      }
      --merge;
      aimed_[g] = c_.solve_fault(g, c_.may_drive, levels);
    }
    vector = c_.filled(levels, pulse);
    return true;
  }

  // Levels that make a pulse load the registered outputs' levels of `wanted`
  // (those it gives), on top of `levels`, assigning what `assignable` marks.
  bool step_levels(const PinLevels& wanted, const bool (&assignable)[max_pins + 1], PinLevels& levels) const {
    for (int pin = 1; pin <= c_.device.pin_count; ++pin) {
      if (c_.logic.role[pin] != PinRole::state || wanted.level[pin] < 0) continue;
      bool sum = (wanted.level[pin] == 1) == c_.logic.polarity_blown[pin];
      std::vector<const FuseTerm*> rows;
      for (int row : c_.logic.output_rows[pin]) rows.push_back(&c_.logic.rows[static_cast<size_t>(row)]);
      bool ok = false;
      if (!sum) {
        ok = solve_goal({nullptr, rows}, assignable, levels);
      } else {
        for (const FuseTerm* row : rows) {
          if (solve_goal({row, {}}, assignable, levels)) {
            ok = true;
            break;
          }
        }
      }
      if (!ok) return false;
    }
    return true;
  }

  // A vector that leads from `state` to the registered outputs' levels of `wanted` (those it gives).
  bool step_towards(const PinLevels& state, const PinLevels& wanted, TestVector& step) {
    PinLevels levels = state;
    if (!step_levels(wanted, c_.may_drive, levels)) return false;
    step = c_.filled(levels, true);
    return true;
  }

  // Pulses that lead from `state` to `wanted` through the states that the
  // pulses before need (found backwards, up to `max_back` of them); false when
  // one of them cannot be reached from where the pulses before lead.
  bool steps_towards(const PinLevels& state, const PinLevels& wanted, std::vector<TestVector>& steps,
                     PinLevels& reached) {
    std::vector<PinLevels> chain{wanted};
    PinLevels current = state;
    for (int back = 0;; ++back) {
      steps.clear();
      current = state;
      bool ok = true;
      for (auto w = chain.rbegin(); w != chain.rend() && ok; ++w) {
        TestVector step;
        ok = step_towards(current, *w, step);
        if (ok) {
          steps.push_back(step);
          current = next_states(current, &step, 1)[0];
        }
      }
      if (ok) {
        reached = current;
        return true;
      }
      if (back == max_back) return false;
      PinLevels before = c_.after_clock;
      if (!step_levels(chain.back(), c_.may_drive_or_hold, before)) return false;
      for (int pin = 1; pin <= c_.device.pin_count; ++pin) {
        if (c_.logic.role[pin] != PinRole::state) before.level[pin] = -1;
      }
      chain.push_back(before);
    }
  }

  // One vector that shows fault f from `state`, or one that leads from there
  // to a state from which another vector shows it.
  bool unit_from(size_t f, const PinLevels& state, int merge, std::vector<TestVector>& unit) {
    TestVector vector;
    if (vector_at(f, state, merge, vector)) {
      unit.push_back(vector);
      return true;
    }
    PinLevels wanted = c_.after_clock;
    std::vector<TestVector> steps;
    PinLevels reached;
    if (!c_.solve_fault(f, c_.may_drive_or_hold, wanted) || !steps_towards(state, wanted, steps, reached)) return false;
    if (!vector_at(f, reached, merge, vector)) return false;
    unit.insert(unit.end(), steps.begin(), steps.end());
    unit.push_back(vector);
    return true;
  }

  // The vectors that show fault f after `current`: from there if it can, else
  // from the nearest state within reach of power-up (from which every state
  // leads there too).
  bool unit_for(size_t f, const PinLevels& current, int merge, std::vector<TestVector>& unit) {
    if (unit_from(f, current, merge, unit)) return true;
    for (size_t s = 0; s < states_.size(); ++s) {
      append_path(static_cast<int>(s), unit);
      if (unit_from(f, states_[s].levels, merge, unit)) return true;
      unit.clear();
    }
    return false;
  }

  // Two passes over the faults that need a state: the first aims each vector
  // at as many faults as fit, the second at each fault still not shown alone.
  void add_state_units(std::vector<TestVector>& sequence) {
    if (states_.empty()) return;
    // What this quick search leaves when its tries are out goes to the exact one (sim/exact_tests.h).
    int tries_left = max_tries;
    std::vector<size_t> planned;
    for (size_t f = 0; f < c_.plans.size(); ++f) {
      if (c_.plans[f] == Plan::from_state) planned.push_back(f);
    }
    FaultRunner runner(c_, sequence, planned);
    PinLevels current;
    for (const TestVector& v : sequence) {
      if (v.pulse) current = next_states(current, &v, 1)[0];
    }
    for (int merge : {merge_tries, 0}) {
      aimed_.assign(c_.plans.size(), false);
      for (size_t f = 0; f < c_.plans.size() && tries_left > 0; ++f) {
        if (c_.plans[f] != Plan::from_state || aimed_[f] || runner.shown(f)) continue;
        --tries_left;
        std::vector<TestVector> unit;
        if (!unit_for(f, current, merge, unit)) continue;
        for (const TestVector& v : unit) {
          if (v.pulse) current = next_states(current, &v, 1)[0];
        }
        sequence.insert(sequence.end(), unit.begin(), unit.end());
        runner.catch_up();
      }
      runner.catch_up(true);
    }
  }

  TestContext& c_;
  std::vector<StateNode> states_;
  std::vector<bool> aimed_;  // faults that a vector of this pass aims at
};

}  // namespace

void add_state_tests(TestContext& c, std::vector<TestVector>& sequence) { StateSearch(c).run(sequence); }

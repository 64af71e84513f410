#include "sim/state_walk.h"

#include <algorithm>
#include <unordered_map>

namespace {

// How many further faults one vector tries to take in, and how many next
// states a state offers before the walk takes one it has visited.
constexpr int merge_tries = 64;
constexpr int successor_tries = 16;
constexpr int max_revisits = 256;
// How many times the walk tries a fault's goals, over all states: the bound
// on its time where faults are many and states do not show them.
constexpr long max_goal_tries = 300000;
// The walk ends after this many pulses in a row that no fault was aimed at.
constexpr int max_idle_steps = 512;

struct LevelsHash {
  size_t operator()(const RegisterLevels& r) const {
    uint64_t h = r.high * 0x9E3779B97F4A7C15ULL ^ (r.low + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<size_t>(h ^ (h >> 31));
  }
};

// Each state visited, with the step it was last visited at.
using Visits = std::unordered_map<RegisterLevels, int, LevelsHash>;

class Walk {
 public:
  Walk(TestContext& c, const StepMachines& good, const std::vector<size_t>& pending, FaultRunner& runner,
       std::vector<TestVector>& table, bool regress)
      : c_(c),
        good_(good),
        pending_(pending),
        runner_(runner),
        table_(table),
        aimed_(c.plans.size(), false),
        regress_(regress) {}

  void run(RegisterLevels from, int max_states) {
    if (std::none_of(pending_.begin(), pending_.end(), [&](size_t f) { return !runner_.shown(f); })) return;
    StepSolver solver(good_);
    Visits visited;
    RegisterLevels at = from;
    int revisits = 0;
    for (int step = 0; step<max_states&& * good_.calls_left> 0 && goal_tries_left_ > 0; ++step) {
      step_ = step;
      visited[at] = step;
      at = show_faults_at(at, visited);
      visited[at] = step;
      // A state not visited yet if one is offered, else the one visited
      // longest ago, for at most max_revisits pulses in a row.
      solver.load({at, at});
      PinLevels inputs;
      PinLevels best_inputs;
      JointState next;
      RegisterLevels best = at;
      int best_visit = step + 1;
      for (int tries = 0; tries < successor_tries && best_visit >= 0 && solver.next(inputs, next); ++tries) {
        if (next.good == at) continue;
        auto seen = visited.find(next.good);
        int visit = seen == visited.end() ? -1 : seen->second;
        if (visit < best_visit) best = next.good, best_inputs = inputs, best_visit = visit;
      }
      revisits = best_visit < 0 ? 0 : revisits + 1;
      if (best == at || revisits > max_revisits || step - last_aim_ > max_idle_steps) break;
      append(c_.filled(best_inputs, true));
      at = best;
    }
  }

 private:
  PinLevels pin_levels(const RegisterLevels& r) const {
    PinLevels levels;
    for (int o = 0; o < good_.output_count; ++o) {
      if (r.high >> o & 1) levels.level[good_.output_pins[o]] = 1;
      if (r.low >> o & 1) levels.level[good_.output_pins[o]] = 0;
    }
    return levels;
  }

  // The registers' levels after a pulse with `v` from `r`.
  RegisterLevels after_pulse(const RegisterLevels& r, const TestVector& v) const {
    PinLevels held = pin_levels(r);
    PinLanes lanes = c_.lanes_of(&v, 1, held);
    std::vector<TermLanes> rows = row_lanes(c_.logic, lanes);
    RegisterLevels next;
    for (int o = 0; o < good_.output_count; ++o) {
      if (!(good_.registered >> o & 1)) continue;
      TermLanes level = output_lanes(c_.logic, rows, good_.output_pins[o]);
      if (level.is_true & 1) next.high |= uint64_t{1} << o;
      if (level.is_false & 1) next.low |= uint64_t{1} << o;
    }
    return next;
  }

  // The vectors for the pending faults that one vector at `at` shows; a
  // registered output's fault shows on a pulse, which moves the walk on, so
  // such a vector is kept only where it leads to a state not visited yet (or
  // stays): a clear would undo the walk so far.
  RegisterLevels show_faults_at(RegisterLevels at, const Visits& visited) {
    std::vector<size_t> taken;
    for (size_t i = 0; i < pending_.size(); ++i) {
      size_t f = pending_[i];
      if (aimed_[f] || runner_.shown(f)) continue;
      PinLevels levels = pin_levels(at);
      if (--goal_tries_left_ < 0) break;
      if (!c_.solve_fault(f, c_.may_drive, levels)) continue;
      bool pulse = c_.logic.registered[c_.effects[f][0].pin];
      taken.assign(1, f);
      int merge = merge_tries;
      for (size_t j = i + 1; j < pending_.size() && merge > 0; ++j) {
        size_t g = pending_[j];
        if (aimed_[g] || runner_.shown(g) || c_.logic.registered[c_.effects[g][0].pin] != pulse) continue;
        --merge;
        --goal_tries_left_;
        if (c_.solve_fault(g, c_.may_drive, levels)) taken.push_back(g);
      }
      TestVector v = c_.filled(levels, pulse);
      RegisterLevels next = pulse ? after_pulse(at, v) : at;
      if (!regress_ && !(next == at) && visited.count(next) != 0) continue;
      for (size_t g : taken) aimed_[g] = true;
      last_aim_ = step_;
      append(v);
      at = next;
    }
    return at;
  }

  void append(const TestVector& v) {
    table_.push_back(v);
    runner_.catch_up();
  }

  TestContext& c_;
  const StepMachines& good_;
  const std::vector<size_t>& pending_;
  FaultRunner& runner_;
  std::vector<TestVector>& table_;
  std::vector<bool> aimed_;
  bool regress_;  // a vector may lead back to a state visited
  int step_ = 0;
  long goal_tries_left_ = max_goal_tries;
  int last_aim_ = 0;  // the last step at which a vector aimed at a fault
};

}  // namespace

void walk_states(TestContext& c, const StepMachines& good, const std::vector<size_t>& pending, FaultRunner& runner,
                 std::vector<TestVector>& table, int max_states, bool regress) {
  RegisterLevels from{runner.good_state().high & good.registered, runner.good_state().low & good.registered};
  Walk(c, good, pending, runner, table, regress).run(from, max_states);
}

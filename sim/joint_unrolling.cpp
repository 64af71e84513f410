/*
 * Looks for a vector sequence that shows the fault by writing both machines out, pulse by pulse,
 * as one growing SAT problem. Each step adds fresh input variables shared by the two machines,
 * derives their output levels from the current register levels, and asks the solver whether a
 * checked output differs. The derived levels then become the register levels of the next step. The
 * search ends at the first step that shows the fault, at the depth given, or when the calls or the
 * conflict limit run out.
 */
#include "sim/joint_unrolling.h"

#if ZEDRAX_HAVE_CADICAL
#include "sim/cnf.h"

#include <bit>
#include <memory>

namespace {

constexpr int max_conflicts = 2000;

// A three-valued level as two literals: high true means H, low true means L, and both false means
// X.
struct Dual {
  int high;
  int low;
};

// Call shows_at once for each t, in the order 0, 1, 2: it appends inputs_[t] and states_[t + 1]
// and reads states_[t], which the constructor supplies for t = 0. The machines are held by
// reference and must outlive the object.
class Unrolling {
 public:
  Unrolling(const StepMachines& m, const JointState& from) : m_(m) {
    for (int& o : output_of_) o = -1;
    for (int o = 0; o < m.output_count; ++o) output_of_[m.output_pins[o]] = o;
    one_ = cnf_.one();
    std::vector<Dual> state[2];
    for (int k = 0; k < 2; ++k) {
      const RegisterLevels& r = k == 0 ? from.good : from.faulty;
      // Registers start as X, and only those known in the given pair become constants.
      state[k].assign(static_cast<size_t>(m.output_count), Dual{-one_, -one_});
      for (int o = 0; o < m.output_count; ++o) {
        if (r.high >> o & 1) state[k][static_cast<size_t>(o)].high = one_;
        if (r.low >> o & 1) state[k][static_cast<size_t>(o)].low = one_;
      }
      states_[k].push_back(state[k]);
    }
  }

  bool gave_up() const { return gave_up_; }

  // Adds step t (the inputs after t pulses, the levels they give) and asks
  // whether it shows the fault; true with the steps filled in.
  bool shows_at(int t, std::vector<SearchStep>& steps) {
    std::vector<int> inputs(max_pins + 1, 0);
    for (int pin : m_.input_pins) inputs[static_cast<size_t>(pin)] = fresh();
    inputs_.push_back(inputs);
    std::vector<Dual> levels[2];
    for (int k = 0; k < 2; ++k) {
      levels[k].assign(static_cast<size_t>(m_.output_count), Dual{-one_, -one_});
      for (int o = 0; o < m_.output_count; ++o) {
        // Outputs neither tracked nor observed stay X and add no clauses.
        if ((m_.tracked | m_.observed) >> o & 1) levels[k][static_cast<size_t>(o)] = output_level(k, t, o);
      }
    }
    std::vector<int> shown;
    for (int o = 0; o < m_.output_count; ++o) {
      if (!((m_.observed & m_.checked) >> o & 1)) continue;
      bool registered = m_.registered >> o & 1;
      // A registered output shows the level it holds before this step's pulse; levels has what the
      // pulse will load, which is compared one step later.
      Dual g =
          registered ? states_[0][static_cast<size_t>(t)][static_cast<size_t>(o)] : levels[0][static_cast<size_t>(o)];
      Dual b =
          registered ? states_[1][static_cast<size_t>(t)][static_cast<size_t>(o)] : levels[1][static_cast<size_t>(o)];
      shown.push_back(and_of({g.high, b.low}));
      shown.push_back(and_of({g.low, b.high}));
    }
    for (int k = 0; k < 2; ++k) {
      // Starting from the last state lets registers that are not tracked keep their levels.
      std::vector<Dual> next = states_[k].back();
      for (int o = 0; o < m_.output_count; ++o) {
        if (m_.tracked >> o & 1) next[static_cast<size_t>(o)] = levels[k][static_cast<size_t>(o)];
      }
      states_[k].push_back(next);
    }
    // The clause "not act, or some difference" binds only while act is assumed, so the question
    // can be dropped later while the logic of the step stays. With no output to compare it reduces
    // to "not act", and the answer is no.
    int act = fresh();
    solver_->add(-act);
    for (int l : shown) solver_->add(l);
    solver_->add(0);
    solver_->assume(act);
    // A call costs one, and one more for each block of 32 variables (as in
    // sim/step_solver.cpp: the problem grows with every pulse), and gives up
    // after a bounded number of conflicts (no answer: the search ends there).
    *m_.calls_left -= 1 + cnf_.vars() / 32;
    // The limit holds for the next solve only, so it is set again at each step.
    solver_->limit("conflicts", max_conflicts);
    int answer = solver_->solve();
    if (answer == 0) gave_up_ = true;
    // The solver returns 10 for satisfiable, 20 for unsatisfiable and 0 for no answer.
    bool found = answer == 10;
    if (found) {
      // The values must be read before the clause below is added, which ends the solver's
      // satisfied state. For t = 2, steps 0 and 1 pulse and step 2 only applies its inputs.
      for (int s = 0; s <= t; ++s) {
        SearchStep step;
        for (int pin : m_.input_pins)
          step.inputs.level[pin] = solver_->val(inputs_[static_cast<size_t>(s)][static_cast<size_t>(pin)]) > 0 ? 1 : 0;
        step.pulse = s < t;
        steps.push_back(step);
      }
    }
    // Retires this step's question for good; later steps ask their own.
    clause({-act});
    return found;
  }

 private:
  int fresh() { return cnf_.fresh(); }
  void clause(std::initializer_list<int> c) { cnf_.clause(c); }
  int and_of(const std::vector<int>& in) { return cnf_.and_of(in); }
  int or_of(const std::vector<int>& in) { return cnf_.or_of(in); }

  // Output o's level in machine k at step t.
  Dual output_level(int k, int t, int o) {
    const TermLogic& logic = k == 0 ? *m_.good : *m_.faulty;
    const std::vector<Dual>& state = states_[k][static_cast<size_t>(t)];
    const std::vector<int>& inputs = inputs_[static_cast<size_t>(t)];
    std::vector<int> rows_true;
    std::vector<int> rows_false;
    for (int row : logic.output_rows[m_.output_pins[o]]) {
      const FuseTerm& term = logic.rows[static_cast<size_t>(row)];
      if (term.dead) continue;  // false: no part in the sum
      std::vector<int> holds;
      std::vector<int> fails;
      for (const FuseLiteral& l : term.literals) {
        int r = output_of_[l.pin];
        if (logic.role[l.pin] == PinRole::input) {
          int x = inputs[l.pin];
          holds.push_back(l.high ? x : -x);
          fails.push_back(l.high ? -x : x);
        } else if (r >= 0 && logic.registered[l.pin] && (m_.tracked >> r & 1)) {
          Dual d = state[static_cast<size_t>(r)];
          holds.push_back(l.high ? d.high : d.low);
          fails.push_back(l.high ? d.low : d.high);
        } else {
          // With A and an X in one term, A = 0 still makes the term false, while A = 1 leaves it
          // neither true nor false.
          holds.push_back(-one_);  // X: neither true nor false
        }
      }
      rows_true.push_back(and_of(holds));
      rows_false.push_back(or_of(fails));
    }
    // The sum is true when one row is true and false only when every row is; otherwise both
    // literals are false and the output is X. An intact polarity cell swaps the two.
    int sum_true = or_of(rows_true);
    int sum_false = and_of(rows_false);
    bool blown = logic.polarity_blown[m_.output_pins[o]];
    return blown ? Dual{sum_true, sum_false} : Dual{sum_false, sum_true};
  }

  bool gave_up_ = false;
  const StepMachines& m_;
  Cnf cnf_;
  // Points into cnf_, which must therefore be declared first.
  CaDiCaL::Solver* solver_ = &cnf_.solver();
  int one_ = 0;
  int output_of_[max_pins + 1];
  std::vector<std::vector<Dual>> states_[2];  // by step, by output
  std::vector<std::vector<int>> inputs_;      // by step, by pin
};

}  // namespace

JointOutcome unroll_joint(const StepMachines& machines, const JointState& from, int depth) {
  JointOutcome out;
  if (*machines.calls_left <= 0) {
    out.out_of_calls = true;
    return out;
  }
  Unrolling unrolling(machines, from);
  // Without a clock no state can change, so step 0 is the whole search.
  int last = machines.clocked ? depth : 0;
  for (int t = 0; t <= last; ++t) {
    if (*machines.calls_left <= 0) {
      out.out_of_calls = true;
      return out;
    }
    if (unrolling.shows_at(t, out.steps)) {
      out.kind = JointOutcome::shown;
      return out;
    }
    // No answer within the conflict limit proves nothing, so it is reported like spent calls.
    if (unrolling.gave_up()) {
      out.out_of_calls = true;
      return out;
    }
    // Counts the steps ruled out here, not pairs of states. Reaching the depth leaves the kind at
    // limit, since a longer sequence might still show the fault.
    out.states = t + 1;
  }
  return out;
}

#else

// Without the solver the outcome is the default one: limit, with no steps and out_of_calls false.
JointOutcome unroll_joint(const StepMachines&, const JointState&, int) { return {}; }

#endif

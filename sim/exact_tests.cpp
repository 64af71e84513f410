#include "sim/exact_tests.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "sim/device_model.h"
#include "sim/fault_simulation.h"
#include "sim/joint_search.h"
#include "sim/joint_unrolling.h"
#include "sim/never_known.h"
#include "sim/state_walk.h"

namespace {

// The bounds of the search: the pairs of states kept for one fault, and the
// time that every fault's search shares.
constexpr int max_joint_states = 1 << 16;
// The bounds of the search, in solver calls (each a small problem): all the
// faults' searches together, one fault's, and the walk's, which comes first.
// They bound its time to about a second on the largest designs, and being
// counts, not times, they give every machine the same table.
constexpr long search_calls = 150000;
constexpr long fault_calls = 50000;
constexpr long walk_calls = 50000;
constexpr int max_walk_states = 4096;
// Cones of no more registers than this are searched state by state first.
constexpr int few_registers = 12;
// How many pulses the unrolling goes; where the cone's registers are few, a
// short one first finds the near sequences before the search state by state
// spends its calls on every way of loading them.
constexpr int unrolled_pulses = 32;
constexpr int short_unrolling = 8;

RegisterLevels registers_of(const OutputLevels& levels, uint64_t registered) {
  return {levels.high & registered, levels.low & registered};
}

// The registered outputs whose columns output o's rows read in `logic`.
uint64_t reads_of(const TermLogic& logic, const SimModel& model, int o) {
  uint64_t reads = 0;
  for (int row : logic.output_rows[model.output_pins[o]]) {
    const FuseTerm& term = logic.rows[static_cast<size_t>(row)];
    if (term.dead) continue;  // never true: it reads nothing
    for (const FuseLiteral& l : term.literals) {
      int r = model.output_index[l.pin];
      if (r >= 0 && (model.registered >> r & 1)) reads |= uint64_t{1} << r;
    }
  }
  return reads;
}

// The fault's cone: the outputs where good and faulty can differ (those it
// changes, and those that read, at any depth, a register it changes), and the
// registers that those outputs read at any depth. The registers outside it
// read and load the same in both machines and feed nothing that can differ,
// so that the search leaves them out without losing a sequence.
void fault_cone(const TermLogic& good, const TermLogic& faulty, const SimModel& model,
                const std::vector<FaultEffect>& effects, uint64_t& observed, uint64_t& tracked) {
  uint64_t reads[64];
  for (int o = 0; o < model.output_count; ++o) reads[o] = reads_of(good, model, o) | reads_of(faulty, model, o);
  observed = 0;
  for (const FaultEffect& e : effects) observed |= uint64_t{1} << model.output_index[e.pin];
  for (uint64_t before = ~observed; before != observed;) {
    before = observed;
    for (int o = 0; o < model.output_count; ++o) {
      if ((reads[o] & observed & model.registered) != 0) observed |= uint64_t{1} << o;
    }
  }
  tracked = observed & model.registered;
  for (uint64_t before = ~tracked; before != tracked;) {
    before = tracked;
    for (int o = 0; o < model.output_count; ++o) {
      if ((observed | tracked) >> o & 1) tracked |= reads[o];
    }
  }
}

class ExactSearch {
 public:
  ExactSearch(TestContext& c, std::vector<TestVector>& table) : c_(c), table_(table) {
    build_sim_model(c.device, c.map, c.kinds, *model_);
    machines_.good = &c.logic;
    machines_.output_count = model_->output_count;
    machines_.output_pins = model_->output_pins;
    machines_.registered = model_->registered;
    for (int pin : c.out.output_pins) machines_.checked |= uint64_t{1} << model_->output_index[pin];
    machines_.input_pins = c.out.input_pins;
    machines_.clocked = c.out.clock_pin != 0;
    machines_.calls_left = &calls_left_;
    faulty_map_ = c.map;
    *faulty_ = c.logic;
  }

  void run() {
    std::vector<size_t> pending;
    for (size_t f = 0; f < c_.plans.size(); ++f) {
      if (c_.plans[f] != Plan::none) pending.push_back(f);
    }
    FaultRunner runner(c_, table_, pending);
    runner.catch_up(true);
    if (machines_.clocked && step_solver_available()) {
      StepMachines good = machines_;
      good.faulty = &c_.logic;
      good.tracked = machines_.registered;
      good.observed = 0;
      long all_calls = calls_left_;
      calls_left_ = walk_calls;
      walk_states(c_, good, pending, runner, table_, max_walk_states, false);
      runner.catch_up(true);
      walk_states(c_, good, pending, runner, table_, max_walk_states, true);
      calls_left_ = all_calls;
      runner.catch_up(true);
    }
    for (size_t f : pending) {
      if (!runner.shown(f)) decide(f, runner);
    }
  }

 private:
  void decide(size_t f, FaultRunner& runner) {
    FaultDetail& detail = c_.out.details[f];
    if (!step_solver_available()) {
      detail.limit = SearchLimit::no_solver;
      return;
    }
    const FuseFault& fault = c_.out.faults[f];
    flip_fault(c_.device, faulty_map_, fault);
    reload_term_logic(faulty_map_, fault, *faulty_);
    decide_faulty(f, runner, detail);
    flip_fault(c_.device, faulty_map_, fault);
    reload_term_logic(faulty_map_, fault, *faulty_);
  }

  // Decides fault f, whose logic *faulty_ holds.
  void decide_faulty(size_t f, FaultRunner& runner, FaultDetail& detail) {
    const TermLogic* faulty = faulty_.get();
    machines_.faulty = faulty;
    uint64_t unknown = never_known() & never_known_registers(*faulty, *model_, machines_.clocked);
    if (unknown != 0 && !shown_with_known(f, unknown)) {
      c_.out.verdicts[f] = FaultVerdict::unreachable;
      detail.unknown_register = needed_unknown_register(f, unknown);
      return;
    }
    fault_cone(c_.logic, *faulty, *model_, c_.effects[f], machines_.observed, machines_.tracked);
    // Only outputs of the cone can differ, and each must be known in the good
    // map to show anything: registers that it never makes known show nothing.
    uint64_t seen = machines_.observed & machines_.checked;
    if ((seen & ~(never_known() & machines_.registered)) == 0) {
      c_.out.verdicts[f] = FaultVerdict::unreachable;
      detail.unknown_register = seen != 0 ? model_->output_pins[std::countr_zero(seen)] : 0;
      return;
    }
    JointState from{registers_of(runner.good_state(), machines_.tracked),
                    registers_of(runner.state_of(f), machines_.tracked)};
    JointOutcome outcome = search(from);
    detail.states = outcome.states;
    switch (outcome.kind) {
      case JointOutcome::shown:
        for (const SearchStep& step : outcome.steps) table_.push_back(c_.filled(step.inputs, step.pulse));
        runner.catch_up(true);
        if (!runner.shown(f)) detail.limit = SearchLimit::model_disagrees;
        break;
      case JointOutcome::never_shown: c_.out.verdicts[f] = FaultVerdict::unreachable; break;
      case JointOutcome::limit: detail.limit = outcome.out_of_calls ? SearchLimit::calls : SearchLimit::states; break;
    }
  }

  // The search of one fault, within its own share of the solver calls left.
  JointOutcome search(const JointState& from) {
    if (calls_left_ <= 0) {
      JointOutcome none;
      none.out_of_calls = true;
      return none;
    }
    long all_calls = calls_left_;
    long own_calls = std::min(all_calls, fault_calls);
    calls_left_ = own_calls;
    JointOutcome outcome = search_within(from);
    calls_left_ = all_calls - (own_calls - calls_left_);
    return outcome;
  }

  // A search state by state, complete where the cone's states are few; the
  // bounded unrolling first (and again where the first stops), since it finds
  // short sequences whatever the number of states.
  JointOutcome search_within(const JointState& from) const {
    bool few = std::popcount(machines_.tracked) <= few_registers;
    JointOutcome unrolled = unroll_joint(machines_, from, few ? short_unrolling : unrolled_pulses);
    if (unrolled.kind == JointOutcome::shown) return unrolled;
    JointOutcome searched = search_joint(machines_, from, max_joint_states);
    if (!few || searched.kind != JointOutcome::limit) return searched;
    unrolled = unroll_joint(machines_, from, unrolled_pulses);
    return unrolled.kind == JointOutcome::shown ? unrolled : searched;
  }

  // The registers that the good map never makes known, found once.
  uint64_t never_known() {
    if (!never_known_found_) {
      never_known_found_ = true;
      never_known_ = never_known_registers(c_.logic, *model_, machines_.clocked);
    }
    return never_known_;
  }

  // Whether some levels show fault f, registers of `unknown` X and the others
  // at any level, in both machines alike. Where none do, no sequence from
  // power-up shows it when neither machine ever makes those registers known:
  // as long as the two machines' levels agree wherever both are known, the
  // levels taken next agree too (a level known both ways from the known
  // levels of either is known from those of both together, where this says
  // the fault changes nothing known), and at power-up every level is X.
  bool shown_with_known(size_t f, uint64_t unknown) const {
    bool assignable[max_pins + 1];
    for (int pin = 1; pin <= c_.device.pin_count; ++pin) assignable[pin] = c_.may_drive_or_hold[pin];
    for (uint64_t u = unknown; u != 0; u &= u - 1) assignable[model_->output_pins[std::countr_zero(u)]] = false;
    PinLevels levels = c_.after_clock;
    return c_.solve_fault(f, assignable, levels);
  }

  // One register of `unknown` that fault f needs known: with it at any level
  // some levels show the fault (0 when no single one does).
  int needed_unknown_register(size_t f, uint64_t unknown) const {
    for (uint64_t u = unknown; u != 0; u &= u - 1) {
      uint64_t one = uint64_t{1} << std::countr_zero(u);
      if (shown_with_known(f, unknown & ~one)) return model_->output_pins[std::countr_zero(u)];
    }
    return 0;
  }

  TestContext& c_;
  std::vector<TestVector>& table_;
  std::unique_ptr<SimModel> model_ = std::make_unique<SimModel>();
  FuseMap faulty_map_;  // the good map with the fault being decided programmed in
  std::unique_ptr<TermLogic> faulty_ = std::make_unique<TermLogic>();
  StepMachines machines_;
  long calls_left_ = search_calls;
  bool never_known_found_ = false;
  uint64_t never_known_ = 0;
};

}  // namespace

void add_exact_tests(TestContext& c, std::vector<TestVector>& table) { ExactSearch(c, table).run(); }

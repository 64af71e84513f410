#include "sim/step_solver.h"

#include <algorithm>

#if ZEDRAX_HAVE_CADICAL
#include "sim/cnf.h"
#endif

#if ZEDRAX_HAVE_CADICAL

namespace {

constexpr int machines = 2;  // 0: the good map, 1: the faulty one

// A row's value from one state: false, true when its input part holds, or X
// at best when its input part holds (it reads an X level).
struct RowValue {
  enum Kind : int8_t { unknown_yet, never, when_inputs, x_when_inputs } kind = unknown_yet;
  int lit = 0;  // the input part: a literal of the problem
};

struct LevelLits {
  int high = 0;
  int low = 0;
  bool known = false;  // computed since load
};

bool same_literals(const FuseTerm& a, const FuseTerm& b) {
  if (a.dead != b.dead || a.literals.size() != b.literals.size()) return false;
  for (size_t i = 0; i < a.literals.size(); ++i) {
    if (a.literals[i].pin != b.literals[i].pin || a.literals[i].high != b.literals[i].high) return false;
  }
  return true;
}

}  // namespace

struct StepSolver::Problem {
  std::unique_ptr<Cnf> cnf;
  JointState from;
  std::vector<RowValue> rows[machines];
  LevelLits levels[machines][64];
  std::vector<int> blocking;  // the literals whose values tell next states apart
  bool blocking_ready = false;
  bool exhausted = false;
  // Fixed for the machines (set up once).
  int input_var[max_pins + 1] = {};
  int output_of[max_pins + 1] = {};  // pin -> output index, -1 for none
  std::vector<uint64_t> row_reads;   // by row: the registered outputs whose columns it reads
  std::vector<bool> same_row;        // by row: the faulty machine's term is the good one's
  std::vector<int> lits;             // scratch
};

bool step_solver_available() { return true; }

namespace {

// What a call costs against StepMachines::calls_left: one, and one more for
// each block of 32 variables of the problem, so that the bound follows the
// work on designs of every size.
long call_cost(const StepSolver::Problem& p) { return 1 + p.cnf->vars() / 32; }

}  // namespace

StepSolver::StepSolver(const StepMachines& pair) : m_(pair), p_(std::make_unique<Problem>()) {
  Problem& p = *p_;
  for (int& o : p.output_of) o = -1;
  for (int o = 0; o < m_.output_count; ++o) p.output_of[m_.output_pins[o]] = o;
  size_t rows = m_.good->rows.size();
  p.row_reads.assign(rows, 0);
  p.same_row.assign(rows, false);
  for (size_t r = 1; r < rows; ++r) {
    for (const FuseLiteral& l : m_.good->rows[r].literals) {
      int o = p.output_of[l.pin];
      if (o >= 0 && (m_.registered >> o & 1)) p.row_reads[r] |= uint64_t{1} << o;
    }
    p.same_row[r] = same_literals(m_.good->rows[r], m_.faulty->rows[r]);
  }
}

StepSolver::~StepSolver() = default;

namespace {

// The level of a registered output in `state`: 1, 0, or -1 for X.
int level_in(const RegisterLevels& state, int o) {
  if (state.high >> o & 1) return 1;
  if (state.low >> o & 1) return 0;
  return -1;
}

}  // namespace

void StepSolver::load(const JointState& from) {
  Problem& p = *p_;
  p.cnf = std::make_unique<Cnf>();
  for (int pin : m_.input_pins) p.input_var[pin] = p.cnf->fresh();
  p.from = from;
  for (int k = 0; k < machines; ++k) {
    p.rows[k].assign(m_.good->rows.size(), RowValue{});
    for (LevelLits& l : p.levels[k]) l = {};
  }
  p.blocking_ready = false;
  p.exhausted = false;
}

namespace {

// The row's value in machine k; the faulty machine shares the good one's
// wherever its term and the levels it reads are the same.
RowValue row_value(StepSolver::Problem& p, const StepMachines& m, int k, size_t r) {
  RowValue& v = p.rows[k][r];
  if (v.kind != RowValue::unknown_yet) return v;
  if (k == 1 && p.same_row[r]) {
    uint64_t differ = (p.from.good.high ^ p.from.faulty.high) | (p.from.good.low ^ p.from.faulty.low);
    if ((differ & p.row_reads[r]) == 0) return v = row_value(p, m, 0, r);
  }
  const TermLogic& logic = k == 0 ? *m.good : *m.faulty;
  const RegisterLevels& state = k == 0 ? p.from.good : p.from.faulty;
  const FuseTerm& term = logic.rows[r];
  if (term.dead) return v = {RowValue::never, 0};
  std::vector<int> lits;
  bool x = false;
  for (const FuseLiteral& l : term.literals) {
    int o = p.output_of[l.pin];
    if (logic.role[l.pin] == PinRole::input) {
      lits.push_back(l.high ? p.input_var[l.pin] : -p.input_var[l.pin]);
    } else if (o >= 0 && logic.registered[l.pin] && (m.tracked >> o & 1)) {
      int level = level_in(state, o);
      if (level < 0) {
        x = true;
      } else if (level != l.high) {
        return v = {RowValue::never, 0};
      }
    } else {
      x = true;  // a combinatorial output's column, a pin the table cannot drive
    }
  }
  return v = {x ? RowValue::x_when_inputs : RowValue::when_inputs, p.cnf->and_of(lits)};
}

// The literals that make up an output's sum in machine k: the rows that can
// make it true, and every row that is not false.
void sum_rows(StepSolver::Problem& p, const StepMachines& m, int k, int o, std::vector<int>& can_true,
              std::vector<int>& live) {
  const TermLogic& logic = k == 0 ? *m.good : *m.faulty;
  can_true.clear();
  live.clear();
  for (int row : logic.output_rows[m.output_pins[o]]) {
    RowValue v = row_value(p, m, k, static_cast<size_t>(row));
    if (v.kind == RowValue::never) continue;
    live.push_back(v.lit);
    if (v.kind == RowValue::when_inputs) can_true.push_back(v.lit);
  }
}

// The output's level as two literals, H and L, in machine k.
LevelLits output_level(StepSolver::Problem& p, const StepMachines& m, int k, int o) {
  LevelLits& l = p.levels[k][o];
  if (l.known) return l;
  std::vector<int> can_true;
  std::vector<int> live;
  sum_rows(p, m, k, o, can_true, live);
  const TermLogic& logic = k == 0 ? *m.good : *m.faulty;
  int pin = m.output_pins[o];
  if (k == 1) {
    std::vector<int> good_true;
    std::vector<int> good_live;
    sum_rows(p, m, 0, o, good_true, good_live);
    if (good_true == can_true && good_live == live && m.good->polarity_blown[pin] == logic.polarity_blown[pin]) {
      return l = output_level(p, m, 0, o);
    }
  }
  int sum_true = p.cnf->or_of(can_true);
  int sum_false = -p.cnf->or_of(live);
  bool blown = logic.polarity_blown[pin];
  l = {blown ? sum_true : sum_false, blown ? sum_false : sum_true, true};
  return l;
}

void read_inputs(StepSolver::Problem& p, const StepMachines& m, PinLevels& inputs) {
  inputs = PinLevels();
  for (int pin : m.input_pins) inputs.level[pin] = p.cnf->value(p.input_var[pin]) ? 1 : 0;
}

}  // namespace

bool StepSolver::shows(PinLevels& inputs) {
  Problem& p = *p_;
  std::vector<int> shown;
  for (int o = 0; o < m_.output_count; ++o) {
    if ((m_.registered >> o & 1) || !(m_.checked >> o & 1 & m_.observed >> o)) continue;
    LevelLits g = output_level(p, m_, 0, o);
    LevelLits b = output_level(p, m_, 1, o);
    if (g.high == b.high && g.low == b.low) continue;
    shown.push_back(p.cnf->and_of({g.high, b.low}));
    shown.push_back(p.cnf->and_of({g.low, b.high}));
  }
  if (shown.empty()) return false;
  int act = p.cnf->fresh();
  p.cnf->solver().add(-act);
  for (int l : shown) p.cnf->solver().add(l);
  p.cnf->solver().add(0);
  p.cnf->solver().assume(act);
  *m_.calls_left -= call_cost(p);
  bool found = p.cnf->solver().solve() == 10;
  if (found) read_inputs(p, m_, inputs);
  p.cnf->clause({-act});
  return found;
}

bool StepSolver::next(PinLevels& inputs, JointState& to) {
  Problem& p = *p_;
  if (!m_.clocked || p.exhausted) return false;
  if (!p.blocking_ready) {
    p.blocking.clear();
    for (int o = 0; o < m_.output_count; ++o) {
      if (!(m_.tracked >> o & 1)) continue;
      for (int k = 0; k < machines; ++k) {
        LevelLits l = output_level(p, m_, k, o);
        for (int lit : {l.high, l.low}) {
          if (!p.cnf->constant(lit)) p.blocking.push_back(lit);
        }
      }
    }
    std::sort(p.blocking.begin(), p.blocking.end());
    p.blocking.erase(std::unique(p.blocking.begin(), p.blocking.end()), p.blocking.end());
    p.blocking_ready = true;
  }
  *m_.calls_left -= call_cost(p);
  if (p.cnf->solver().solve() != 10) {
    p.exhausted = true;
    return false;
  }
  read_inputs(p, m_, inputs);
  to = {};
  for (int o = 0; o < m_.output_count; ++o) {
    if (!(m_.tracked >> o & 1)) continue;
    uint64_t bit = uint64_t{1} << o;
    for (int k = 0; k < machines; ++k) {
      LevelLits l = output_level(p, m_, k, o);
      RegisterLevels& r = k == 0 ? to.good : to.faulty;
      if (p.cnf->value(l.high)) r.high |= bit;
      if (p.cnf->value(l.low)) r.low |= bit;
    }
  }
  if (p.blocking.empty()) {
    p.exhausted = true;
    return true;
  }
  p.lits.clear();  // read every value before the clause goes in: adding to it ends the model
  for (int lit : p.blocking) p.lits.push_back(p.cnf->value(lit) ? -lit : lit);
  for (int lit : p.lits) p.cnf->solver().add(lit);
  p.cnf->solver().add(0);
  return true;
}

#else

struct StepSolver::Problem {};

bool step_solver_available() { return false; }
StepSolver::StepSolver(const StepMachines& pair) : m_(pair) {}
StepSolver::~StepSolver() = default;
void StepSolver::load(const JointState&) {}
bool StepSolver::shows(PinLevels&) { return false; }
bool StepSolver::next(PinLevels&, JointState&) { return false; }

#endif

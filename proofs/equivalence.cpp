#include "proofs/equivalence.h"

#include <cadical.hpp>

#include "fuses/fuse_terms.h"
#include "fuses/output_pairs.h"
#include "sim/function_table.h"

namespace {

constexpr int solved_satisfiable = 10;

// Clauses for the solver, one variable per gate. Variable p (1..pins) is the
// level of pin p: an input's, or a registered output's present level.
class Encoder {
 public:
  explicit Encoder(CaDiCaL::Solver& solver) : solver_(solver) { clause({truth_}); }

  int truth() const { return truth_; }

  int all_of(const std::vector<int>& literals) {
    if (literals.empty()) return truth_;
    if (literals.size() == 1) return literals[0];
    int gate = next_++;
    std::vector<int> any_false{gate};
    for (int literal : literals) {
      clause({-gate, literal});
      any_false.push_back(-literal);
    }
    clause(any_false);
    return gate;
  }

  int any_of(const std::vector<int>& literals) {
    std::vector<int> negated;
    for (int literal : literals) negated.push_back(-literal);
    return -all_of(negated);
  }

  int differ(int a, int b) {
    int gate = next_++;
    clause({-gate, a, b});
    clause({-gate, -a, -b});
    clause({gate, -a, b});
    clause({gate, a, -b});
    return gate;
  }

 private:
  void clause(const std::vector<int>& literals) {
    for (int literal : literals) solver_.add(literal);
    solver_.add(0);
  }

  CaDiCaL::Solver& solver_;
  int truth_ = max_pins + 1;
  int next_ = max_pins + 2;
};

// An output's two rails: the literal that holds while its level is H, and the one for L.
struct Rails {
  int high;
  int low;
};

bool combinatorial_output(const DeviceProfile& device, const SetKinds& kinds, int pin) {
  return is_output_pin(device, pin) && kinds.combinatorial(device.pins[pin].output_set);
}

// The rails of output `pin` in one map, and the pins its rows read.
Rails output_rails(const DeviceProfile& device, const FuseMapSide& side, int pin, Encoder& e, std::vector<bool>& read) {
  std::vector<int> rows_true;
  std::vector<int> rows_false;
  for (int row : pair_rows(device, pin)) {
    if (!row_is_term_of(device, *side.map, row, pin)) continue;
    FuseTerm term = read_term(device, *side.map, row);
    if (never_true(term)) {
      rows_true.push_back(-e.truth());
      rows_false.push_back(e.truth());
      continue;
    }
    // A combinatorial output's column reads X: the row cannot be true, and is
    // false only when another literal is.
    bool reads_unknown = false;
    std::vector<int> literals;
    std::vector<int> falsified;
    for (const FuseLiteral& literal : term.literals) {
      if (combinatorial_output(device, side.kinds, literal.pin)) {
        reads_unknown = true;
        continue;
      }
      read[literal.pin] = true;
      literals.push_back(literal.high ? literal.pin : -literal.pin);
      falsified.push_back(-literals.back());
    }
    rows_true.push_back(reads_unknown ? -e.truth() : e.all_of(literals));
    rows_false.push_back(e.any_of(falsified));
  }
  int sum_true = e.any_of(rows_true);
  int sum_false = e.all_of(rows_false);
  if (polarity_blown(*side.map, pin)) return {sum_true, sum_false};
  return {sum_false, sum_true};
}

uint8_t level_of(CaDiCaL::Solver& solver, const Rails& rails) {
  if (solver.val(rails.high) > 0) return level_high;
  if (solver.val(rails.low) > 0) return level_low;
  return level_unknown;
}

}  // namespace

std::vector<OutputDifference> fuse_map_differences(const DeviceProfile& device, const FuseMapSide& a,
                                                   const FuseMapSide& b) {
  std::vector<OutputDifference> differences;
  CaDiCaL::Solver solver;
  Encoder e(solver);
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!is_output_pin(device, pin)) continue;
    OutputDifference d;
    d.pin = pin;
    d.role = combinatorial_output(device, a.kinds, pin) ? OutputRole::combinatorial : OutputRole::registered;
    if (combinatorial_output(device, b.kinds, pin) != (d.role == OutputRole::combinatorial)) {
      d.roles_differ = true;
      differences.push_back(d);
      continue;
    }
    std::vector<bool> read(static_cast<size_t>(device.pin_count) + 1, false);
    Rails first = output_rails(device, a, pin, e, read);
    Rails second = output_rails(device, b, pin, e, read);
    int miter = e.any_of({e.differ(first.high, second.high), e.differ(first.low, second.low)});
    // Levels where the first map's output is known show the difference in a
    // table that passes on the first map; any others only when there are none.
    solver.assume(miter);
    solver.assume(e.any_of({first.high, first.low}));
    int found = solver.solve();
    if (found != solved_satisfiable) {
      solver.assume(miter);
      found = solver.solve();
    }
    if (found != solved_satisfiable) continue;
    d.levels.assign(static_cast<size_t>(device.pin_count) + 1, -1);
    for (int p = 1; p <= device.pin_count; ++p) {
      if (!read[static_cast<size_t>(p)]) continue;
      d.levels[static_cast<size_t>(p)] = solver.val(p) > 0 ? 1 : 0;
      d.reads_registers = d.reads_registers || is_output_pin(device, p);
    }
    d.first = level_of(solver, first);
    d.second = level_of(solver, second);
    differences.push_back(d);
  }
  return differences;
}

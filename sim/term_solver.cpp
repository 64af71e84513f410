/*
 * Finds pin levels that make one term true and a set of terms false. The true term leaves no
 * choice, so its pins are set first; a backtracking search then works on the same levels for the
 * false terms.
 */
#include "sim/term_solver.h"

namespace {

// A search over the false terms: pick the term with the fewest ways left to be
// made false, try each of them in turn.
class GoalSearch {
 public:
  GoalSearch(const std::vector<const FuseTerm*>& terms, const bool (&assignable)[max_pins + 1], PinLevels& levels)
      : terms_(terms), assignable_(assignable), levels_(levels) {}

  // On success the levels found stay in place; on failure each pin set here is back at -1.
  bool run() {
    const FuseTerm* pick = nullptr;
    int fewest = 0;
    for (const FuseTerm* t : terms_) {
      int ways = 0;
      bool is_false = false;
      for (const FuseLiteral& l : t->literals) {
        int8_t level = levels_.level[l.pin];
        if (level >= 0) {
          if (level != l.high) {
            is_false = true;
            break;
          }
        } else if (assignable_[l.pin]) {
          ++ways;
        }
      }
      if (is_false) continue;
      // No free pin can make this term false any more, so an earlier choice must change; a term
      // without literals ends here too.
      if (ways == 0) return false;
      if (pick == nullptr || ways < fewest) {
        pick = t;
        fewest = ways;
      }
    }
    if (pick == nullptr) return true;
    for (const FuseLiteral& l : pick->literals) {
      if (levels_.level[l.pin] >= 0 || !assignable_[l.pin]) continue;
      // One literal at the opposite level makes the whole term false.
      levels_.level[l.pin] = l.high ? 0 : 1;
      if (run()) return true;
      levels_.level[l.pin] = -1;
    }
    return false;
  }

 private:
  const std::vector<const FuseTerm*>& terms_;
  const bool (&assignable_)[max_pins + 1];
  PinLevels& levels_;
};

}  // namespace

bool solve_goal(const TermGoal& goal, const bool (&assignable)[max_pins + 1], PinLevels& levels) {
  PinLevels before = levels;
  std::vector<const FuseTerm*> terms;
  for (const FuseTerm* t : goal.false_terms) {
    if (!t->dead) terms.push_back(t);
  }
  bool ok = true;
  if (goal.true_term != nullptr) {
    ok = !goal.true_term->dead;
    for (const FuseLiteral& l : goal.true_term->literals) {
      if (!ok) break;
      int8_t& level = levels.level[l.pin];
      if (level < 0 && assignable[l.pin]) level = l.high;
      // A level set before is kept, so a conflict, or an X on an unassignable pin, fails the goal.
      ok = level == l.high;
    }
  }
  ok = ok && GoalSearch(terms, assignable, levels).run();
  // The true term may have set pins before the failure.
  if (!ok) levels = before;
  return ok;
}

#pragma once
// Gates written as clauses for CaDiCaL: fresh variables, a literal that is
// always true, and the AND and OR of literals, each a new variable equal to
// its gate (constants folded away). Only for builds that have CaDiCaL.

#include <cadical.hpp>

#include <initializer_list>
#include <memory>
#include <vector>

class Cnf {
 public:
  Cnf() : solver_(std::make_unique<CaDiCaL::Solver>()) {
    solver_->set("quiet", 1);
    one_ = fresh();
    clause({one_});
  }

  CaDiCaL::Solver& solver() { return *solver_; }
  int fresh() { return ++vars_; }
  int vars() const { return vars_; }
  int one() const { return one_; }
  bool constant(int lit) const { return lit == one_ || lit == -one_; }

  void clause(std::initializer_list<int> lits) {
    for (int l : lits) solver_->add(l);
    solver_->add(0);
  }
  void clause(const std::vector<int>& lits) {
    for (int l : lits) solver_->add(l);
    solver_->add(0);
  }

  int and_of(const std::vector<int>& in) {
    std::vector<int> lits;
    for (int l : in) {
      if (l == -one_) return -one_;
      if (l != one_) lits.push_back(l);
    }
    if (lits.empty()) return one_;
    if (lits.size() == 1) return lits[0];
    int a = fresh();
    for (int l : lits) clause({-a, l});
    solver_->add(a);
    for (int l : lits) solver_->add(-l);
    solver_->add(0);
    return a;
  }

  int or_of(const std::vector<int>& in) {
    std::vector<int> negated;
    for (int l : in) negated.push_back(-l);
    return -and_of(negated);
  }

  // The literal's value in the last model.
  bool value(int lit) {
    if (lit == one_) return true;
    if (lit == -one_) return false;
    return solver_->val(lit) > 0;
  }

 private:
  std::unique_ptr<CaDiCaL::Solver> solver_;
  int vars_ = 0;
  int one_ = 0;
};

#pragma once
// The search for pin levels that make given product terms (fuses/fuse_terms.h)
// true and others false.
//
// A term is the AND of its literals; a dead term is false whatever the levels.
// The search assigns levels to pins that may be assigned and never to the
// others, which stay unknown: a literal of an unknown pin is neither true nor
// false, as in the device model, where a row with an unknown literal and no
// false one is unknown.

#include <cstdint>
#include <vector>

#include "fuses/fuse_terms.h"

// Pin levels: 1 high, 0 low, -1 not known (or not assigned yet).
struct PinLevels {
  int8_t level[max_pins + 1];
  PinLevels() {
    for (int8_t& l : level) l = -1;
  }
};

// What the search must reach: `true_term` (when given) true and every one of
// `false_terms` false.
struct TermGoal {
  const FuseTerm* true_term = nullptr;
  std::vector<const FuseTerm*> false_terms;
};

// Extends `levels` so that the goal holds, assigning only pins that
// `assignable` marks and that have no level yet. False, with `levels` as it
// was, when no such extension exists: the search is complete (it tries every
// way of making each term false that the pins allow).
bool solve_goal(const TermGoal& goal, const bool (&assignable)[max_pins + 1], PinLevels& levels);

#pragma once
// The faults of a map and how each is aimed at: the effects it has on the
// outputs, and whether one vector, a state, or nothing can show it.

#include "sim/test_context.h"

// Fills c.out.faults and verdicts (those that no vector can show), c.effects and c.plans.
void plan_faults(TestContext& c);

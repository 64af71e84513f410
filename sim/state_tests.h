#pragma once
// The vectors for the faults that need a state of the registered outputs:
// sought from the state the table has reached, and from power-up over the
// states that vectors reach within a few clock pulses (a clear, a load), each
// fault at the first state from which a vector shows it, or from which up to
// three pulses, found backwards from the state the fault needs, lead to one.

#include <vector>

#include "sim/test_context.h"

// Appends to `sequence` (the table so far, from power-up) the vectors that
// show the faults planned from a state, marking those shown detected.
void add_state_tests(TestContext& c, std::vector<TestVector>& sequence);

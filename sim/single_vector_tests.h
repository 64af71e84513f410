#pragma once
// The vectors for the faults that one vector shows from the levels after the
// first clock: combinatorial outputs whose rows read inputs only, and
// registered outputs that hold one level for good.

#include <vector>

#include "sim/test_context.h"

std::vector<TestVector> one_vector_tests(TestContext& c);

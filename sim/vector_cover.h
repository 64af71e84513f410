#pragma once
// Compaction of a table of single vectors: the fewest that still show every fault that some of them show.

#include <vector>

#include "sim/test_context.h"

// A greedy cover: the vector that shows the most faults of `targets` not yet
// shown, until every fault that some vector shows is shown; the vectors kept
// in their order.
std::vector<TestVector> fewest_vectors(const TestContext& c, const std::vector<TestVector>& vectors,
                                       const std::vector<size_t>& targets);

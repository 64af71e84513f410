#pragma once
// The faults that the table so far leaves undetected, each decided exactly:
// the pairs of states that the good and the faulty machine reach together are
// searched from where the table leaves them (sim/joint_search.h); a sequence
// that shows the fault is added to the table, which then runs on the model for
// every fault still undetected; a search that sees every pair without one
// proves the fault undetectable from power-up too.
//
// Why from where the table leaves them: the table's states are reached from
// power-up, where every register is X, and a sequence that shows a fault from
// one pair of states shows it from any pair that knows more (levels known
// stay known, and as they were, when an X becomes H or L); so a sequence from
// power-up that shows the fault shows it from there too.

#include <vector>

#include "sim/test_context.h"

void add_exact_tests(TestContext& c, std::vector<TestVector>& table);

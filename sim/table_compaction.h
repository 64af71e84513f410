#pragma once
// Shortening a finished table: dropping runs of vectors that show no fault
// the rest of the table does not show too.

#include "sim/test_context.h"

// Drops, from the last vectors to the first, each run of vectors after which
// the good map's registered outputs are as they were before it and whose
// every fault is still shown without it, as the faults run on the shorter
// table show; every fault detected stays detected. The table must have been
// measured (measure_table), and is measured again once shorter.
void compact_table(TestContext& c);

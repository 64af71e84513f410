#pragma once
// Vectors from power-up on which two fuse maps of one device differ at an
// output, found by the test generator's search of the states that two
// machines reach together (sim/joint_search.h, sim/joint_unrolling.h), the
// first map as the good machine and the second as the faulty one.

#include <vector>

#include "frontend/scanner.h"
#include "proofs/equivalence.h"
#include "sim/test_generation.h"

// `tests` names the clock, the pins driven and the outputs checked; its
// vectors get the inputs' levels and pulses of the sequence found (no levels
// expected). False when the search finds none within its bounds. The maps'
// output sets must be of the same kinds.
bool add_power_up_vectors(const DeviceProfile& device, const FuseMapSide& first, const FuseMapSide& second,
                          GeneratedTests& tests);

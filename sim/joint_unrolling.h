#pragma once
// The bounded search of the good and the faulty machine together: both
// unrolled pulse by pulse from a given pair of states as one satisfiability
// problem (CaDiCaL), the levels of every register carried as two variables
// (H, L), and asked after each pulse whether some levels of the inputs show
// the fault. It finds the shortest sequence within its depth, however many
// inputs and states there are, where a search state by state would drown; it
// proves nothing beyond that depth.

#include "sim/joint_search.h"

JointOutcome unroll_joint(const StepMachines& machines, const JointState& from, int depth);

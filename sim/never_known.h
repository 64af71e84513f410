#pragma once
// The registers that no sequence from power-up makes known: those that stay
// X whatever the inputs do, because every way of loading a level needs one of
// them known already.
//
// The proof is a fixed point: the largest set N of registers such that from
// any state in which every register of N is X (the others at any level), a
// clock pulse leaves each of them X. At power-up every register is X, so N is
// X then, and by induction after every pulse.

#include <cstdint>

#include "sim/device_model.h"
#include "sim/fault_goals.h"

// As output bits (SimModel::output_index); `clocked`: the table can pulse the clock.
uint64_t never_known_registers(const TermLogic& logic, const SimModel& model, bool clocked);

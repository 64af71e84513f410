#pragma once
// A walk through the states of the good machine from where the table leaves
// it, so that the faults that need states share one sequence: at each state,
// a vector for each group of pending faults that one vector there can show
// (each taking in as many more as fit), then a pulse to a state not visited
// yet, until every state within reach is visited or the walk's bounds end it.

#include <vector>

#include "sim/fault_simulation.h"
#include "sim/step_solver.h"

// `good`: the good map as both machines, every register followed. Runs the
// vectors it adds on `runner` a batch at a time. At most `max_states` pulses,
// and as far as good.calls_left lasts. With `regress` a vector for a fault
// may lead back to a state visited (a clear): a second walk takes in the
// faults that the first had to pass over.
void walk_states(TestContext& c, const StepMachines& good, const std::vector<size_t>& pending, FaultRunner& runner,
                 std::vector<TestVector>& table, int max_states, bool regress);

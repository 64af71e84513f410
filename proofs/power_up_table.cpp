#include "proofs/power_up_table.h"

#include <bit>
#include <memory>

#include "sim/device_model.h"
#include "sim/joint_unrolling.h"

namespace {

// The search's bounds: enough for the states of a few registers, short
// enough that equiv answers within a second (solver calls, a count, so that
// every machine gives the same answer).
constexpr int max_states = 1 << 14;
constexpr long search_calls = 10000;
constexpr int few_registers = 12;
constexpr int unrolled_pulses = 16;

// The search state by state where the registers are few, else the bounded
// unrolling, which finds short sequences whatever the number of states.
JointOutcome search_from_power_up(StepMachines& machines) {
  long calls_left = search_calls;
  machines.calls_left = &calls_left;
  JointState power_up{};
  if (std::popcount(machines.tracked) <= few_registers) return search_joint(machines, power_up, max_states);
  return unroll_joint(machines, power_up, unrolled_pulses);
}

}  // namespace

bool add_power_up_vectors(const DeviceProfile& device, const FuseMapSide& first, const FuseMapSide& second,
                          GeneratedTests& tests) {
  bool drivable[max_pins + 1] = {};
  for (int pin : tests.input_pins) drivable[pin] = true;
  auto good = std::make_unique<TermLogic>();
  auto other = std::make_unique<TermLogic>();
  build_term_logic(device, *first.map, first.kinds, drivable, tests.clock_pin != 0, *good);
  build_term_logic(device, *second.map, second.kinds, drivable, tests.clock_pin != 0, *other);
  auto model = std::make_unique<SimModel>();
  build_sim_model(device, *first.map, first.kinds, *model);
  StepMachines machines;
  machines.good = good.get();
  machines.faulty = other.get();
  machines.output_count = model->output_count;
  machines.output_pins = model->output_pins;
  machines.registered = model->registered;
  for (int pin : tests.output_pins) machines.checked |= uint64_t{1} << model->output_index[pin];
  machines.tracked = model->registered;
  machines.observed = model->outputs;
  machines.input_pins = tests.input_pins;
  machines.clocked = tests.clock_pin != 0;
  JointOutcome found = search_from_power_up(machines);
  if (found.kind != JointOutcome::shown) return false;
  for (const SearchStep& step : found.steps) {
    TestVector v;
    for (int pin = 0; pin <= max_pins; ++pin) v.level[pin] = step.inputs.level[pin];
    v.pulse = step.pulse;
    tests.vectors.push_back(v);
  }
  return true;
}

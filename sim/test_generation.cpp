/*
 * Runs the stages on one shared TestContext: pins and logic, then plans, then vectors by kind, and
 * last the measuring and compaction of the joined table.
 */
#include "sim/test_generation.h"

#include <algorithm>

#include "sim/exact_tests.h"
#include "sim/fault_plans.h"
#include "sim/fault_simulation.h"
#include "sim/single_vector_tests.h"
#include "sim/state_tests.h"
#include "sim/table_compaction.h"
#include "sim/test_pins.h"

GeneratedTests generate_tests(const DeviceProfile& device, const FuseMap& map, SetKinds kinds, const PinTable& pins) {
  TestContext c(device, map, kinds, pins);
  choose_test_pins(c);
  plan_faults(c);
  std::vector<TestVector> sequence;
  bool aims = std::find_if(c.plans.begin(), c.plans.end(), [](Plan p) { return p != Plan::none; }) != c.plans.end();
  // PinLevels() fixes no pin, so `fill` chooses every input of this opening pulse.
  if (c.out.clock_pin != 0 && aims) sequence.push_back(c.filled(PinLevels(), true));
  add_state_tests(c, sequence);
  std::vector<TestVector> single = one_vector_tests(c);
  c.out.vectors = sequence;
  c.out.vectors.insert(c.out.vectors.end(), single.begin(), single.end());
  add_exact_tests(c, c.out.vectors);
  measure_table(c);
  compact_table(c);
  // A plain return would copy a member of a local, hence the std::move.
  return std::move(c.out);
}

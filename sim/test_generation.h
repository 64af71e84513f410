#pragma once
// Test vectors for a fuse map: a function table whose vectors show every
// single-fuse fault (sim/fuse_faults.h) that they can show at the pins.
//
// The stages: the pins (sim/test_pins.h), the faults' plans
// (sim/fault_plans.h), the vectors for faults that need a state
// (sim/state_tests.h) and for those that one vector shows
// (sim/single_vector_tests.h, compacted by sim/vector_cover.h), and the
// table's verdicts by fault simulation (sim/fault_simulation.h).
//
// The faults are reasoned on as terms (sim/fault_goals.h); each vector found
// is then run on the device model (sim/device_model.h) with the fault's fuse
// programmed into the map, and only what the model shows counts.
//
// Combinatorial outputs whose rows read only inputs (and registered outputs
// that hold one level for good): every fault that some levels of the inputs
// show is shown, since the search for those levels is complete. One vector
// often shows the faults of several outputs at once: each vector takes in
// every further fault whose goal fits the levels already chosen, and a
// greedy cover then keeps the fewest vectors that show all of them.
//
// Registered outputs, and combinatorial ones that read them: the states that
// the faults need are sought from the state the table has reached, and from
// power-up over the states that vectors reach within a few clock pulses (a
// clear, a load), each fault at the first state from which a vector shows it,
// or from which up to three pulses, found backwards from the state the fault
// needs, lead to one. What stays out of reach is reported as not shown.
//
// Every table starts, when the design has registered outputs and a pin that
// can be the clock, with a clock pulse: from then on the registered outputs
// that no row can load hold their level, which faults on their columns need.

#include <cstdint>
#include <vector>

#include "frontend/scanner.h"
#include "fuses/set_kinds.h"
#include "sim/fuse_faults.h"

struct TestVector {
  int8_t level[max_pins + 1];  // inputs: the level driven; outputs: the level expected; -1: X
  bool pulse = false;
};

// Each fault's class: detected by the table, proven undetectable (with the
// reason), or undecided where a limit of the search was hit.
enum class FaultVerdict : uint8_t {
  detected,      // a vector shows it: an output known with and without the fault, and different
  unchanged,     // no levels of the pins show it: the outputs stay as they are
  unknown_only,  // no levels show it for sure; it only makes an output unknown (X), reading a pin the model
                 // gives no level (a combinatorial output's column, a pin the table cannot drive, a
                 // register before its first clock)
  unreachable,   // some levels would show it, and no state that vectors reach from power-up holds them
  undecided,     // the search stopped at a limit (FaultDetail::limit)
};

enum class SearchLimit : uint8_t {
  none,
  states,           // more pairs of states than the search keeps
  calls,            // the search's solver calls ran out
  no_solver,        // the build has no solver
  model_disagrees,  // the sequence found does not show the fault on the device model
};

struct FaultDetail {
  int unknown_register = 0;  // unreachable: a register it needs known that never becomes known (0: none named)
  SearchLimit limit = SearchLimit::none;  // undecided
  int states = 0;                         // unreachable, undecided: the pairs of good and faulty states searched
};

struct GeneratedTests {
  int clock_pin = 0;             // 0: no clock column
  std::vector<int> input_pins;   // the pins driven, in pin order
  std::vector<int> output_pins;  // the outputs checked: those of every pair with a used row that the table can name
  std::vector<TestVector> vectors;
  std::vector<TestVector> uncompacted;  // the table before its runs that show nothing new were dropped
  std::vector<FuseFault> faults;        // every fault, as fuse_faults lists them
  std::vector<FaultVerdict> verdicts;
  std::vector<FaultDetail> details;
  int used_rows = 0;
};

// Whether the pin's name is its own: no other pin of the pin list bears it
// (a table could name only one of the pins that share a name, and a reader
// could not tell which).
bool pin_has_own_name(const DeviceProfile& device, const PinTable& pins, int pin);

// The pin that the table pulses when `kinds` make an output set registered:
// among the pins with a name of their own that own no input column and are no
// output, the first named like a clock (CLK, CLOCK), else the first that is no
// supply (GND, VCC). 0 when there is none.
int clock_pin(const DeviceProfile& device, const PinTable& pins, SetKinds kinds);

// The tests for `map`, its output sets of the kinds `kinds`; `pins` names the
// pins (a pin that shares its name with another cannot be named in a table, so
// it is not driven).
GeneratedTests generate_tests(const DeviceProfile& device, const FuseMap& map, SetKinds kinds, const PinTable& pins);

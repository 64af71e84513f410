#pragma once
// What a single-fuse fault changes in the logic of a fuse map, and the goals
// that a vector must reach to show it at a pin.
//
// The logic is read from the map as terms (sim/term_solver.h): each output's
// sum is the OR of the rows steered to it, its level the sum or its complement
// as the polarity cell says; a registered output loads that level on a clock
// pulse. A fault changes one row of one or two outputs (an AND cell: the row's
// term, for every output it is steered to; a steering cell: the row joins or
// leaves an output) or inverts one output (a polarity cell).
//
// A vector shows the change of an output's sum when the good and the faulty
// sums are both known and differ. With the faulty row R' in place of R and
// O the output's other rows, that is (R true, R' false, O false) or
// (R' true, R false, O false): the OR changes only when every other row is
// false. A row that joins: (R true, O false); one that leaves: the same. An
// inverted output shows whenever its sum is known: some row true, or all false.

#include <cstdint>
#include <vector>

#include "fuses/set_kinds.h"
#include "sim/fuse_faults.h"
#include "sim/term_solver.h"

// How the generator may treat a pin's level.
enum class PinRole : uint8_t {
  none,     // owns no input column
  input,    // driven by the vectors
  state,    // a registered output that some row can load: its level comes from earlier vectors
  fixed,    // a registered output with no row that can be true: from its first clock on it holds one level
  unknown,  // reads X: a combinatorial output (no path back into the array), or a pin the vectors cannot drive
};

struct TermLogic {
  const DeviceProfile* device = nullptr;
  PinRole role[max_pins + 1] = {};
  int8_t fixed_level[max_pins + 1] = {};  // fixed: the level held
  bool registered[max_pins + 1] = {};     // an output of a registered set
  // By row (index 0 unused). A row that holds both columns of a pin is never
  // true, whatever the pin's level: it counts as dead here.
  std::vector<FuseTerm> rows;
  std::vector<int> output_rows[max_pins + 1];  // the rows steered to each output
  bool polarity_blown[max_pins + 1] = {};
  SetKinds kinds;        // as built
  bool clocked = false;  // as built
};

// The logic of `map`, its output sets of the kinds `kinds`. `drivable[pin]`:
// the vectors can drive the pin. `clocked`: the vectors can pulse the clock
// (else registered outputs stay unknown).
void build_term_logic(const DeviceProfile& device, const FuseMap& map, SetKinds kinds,
                      const bool (&drivable)[max_pins + 1], bool clocked, TermLogic& logic);

// Reloads what the fault's cell decides (its row and the outputs of the row's
// pair, or the output of a polarity cell) from `map`, the map with the fault
// programmed in or taken out again: a fault's logic from the good one's.
void reload_term_logic(const FuseMap& map, const FuseFault& fault, TermLogic& logic);

// One output's change under a fault.
struct FaultEffect {
  enum Kind { joins, leaves, changes, inverts } kind;
  int pin;           // the output
  int row = 0;       // joins, leaves, changes: the row
  FuseTerm changed;  // changes: the row's faulty term
};

// The outputs a fault changes and how; empty when it changes none (a row
// steered to no output).
std::vector<FaultEffect> fault_effects(const TermLogic& logic, const FuseMap& map, const FuseFault& fault);

// The goals, any one of which shows the effect at its output.
std::vector<TermGoal> effect_goals(const TermLogic& logic, const FaultEffect& effect);

// Pin levels for up to 64 vectors, one bit each: high / low, neither for X.
struct PinLanes {
  uint64_t high[max_pins + 1] = {};
  uint64_t low[max_pins + 1] = {};
};

struct TermLanes {
  uint64_t is_true = 0;
  uint64_t is_false = 0;
};

TermLanes term_lanes(const FuseTerm& term, const PinLanes& pins);

// Every row's lanes, by row.
std::vector<TermLanes> row_lanes(const TermLogic& logic, const PinLanes& pins);

// The output's level in each lane (from its sum and polarity).
TermLanes output_lanes(const TermLogic& logic, const std::vector<TermLanes>& rows, int pin);

// The lanes in which the effect shows at its output: good and faulty level
// both known and different.
uint64_t effect_lanes(const TermLogic& logic, const std::vector<TermLanes>& rows, const FaultEffect& effect,
                      const PinLanes& pins);

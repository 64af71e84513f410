#pragma once
// What the stages of test generation share: the pins the table drives and
// checks, the logic read as terms, each fault's effects and plan, and the
// source of levels for the inputs that no goal fixes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/fault_goals.h"
#include "sim/test_generation.h"

// Levels for the inputs that no goal fixed: a fixed sequence, so that a design
// always gets the same table.
struct LevelSource {
  uint64_t s = 0x9E3779B97F4A7C15ULL;
  bool next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s >> 63;
  }
};

// How a fault is aimed at: not at all (no levels show it), by one vector from
// the levels after the first clock, or from a state that vectors reach.
enum class Plan : uint8_t { none, one_vector, from_state };

struct TestContext {
  TestContext(const DeviceProfile& d, const FuseMap& m, SetKinds k, const PinTable& p)
      : device(d), map(m), kinds(k), pins(p) {}

  const DeviceProfile& device;
  const FuseMap& map;
  SetKinds kinds;
  const PinTable& pins;
  GeneratedTests out;
  TermLogic logic;
  bool may_drive[max_pins + 1] = {};
  bool may_drive_or_hold[max_pins + 1] = {};
  bool any_level[max_pins + 1] = {};
  PinLevels after_clock;  // the levels that registered outputs no row loads hold from the first clock on
  std::vector<Plan> plans;
  std::vector<std::vector<FaultEffect>> effects;
  std::vector<std::vector<TermGoal>> goals;  // by fault: any one shows it (pointing into logic and effects)
  LevelSource fill;

  // Solves one of the fault's goals on top of `levels`.
  bool solve_fault(size_t f, const bool (&assignable)[max_pins + 1], PinLevels& levels) const;

  // A vector with `levels` on the inputs they give and the others filled in.
  TestVector filled(const PinLevels& levels, bool pulse);

  // The lanes of up to 64 vectors' inputs, with `held` giving every other pin's level.
  PinLanes lanes_of(const TestVector* vectors, size_t count, const PinLevels& held) const;

  // The lanes of `count` vectors that show fault f, registered outputs at the
  // level they hold and the others unknown.
  uint64_t shown_in(size_t f, const std::vector<TermLanes>& rows, const PinLanes& lanes) const;
};

#pragma once
// Whether two fuse maps of one device program the same behaviour, output by
// output, decided exactly by a SAT solver (CaDiCaL).
//
// Each output's function is its level (combinatorial) or the level it loads
// on a pulse (registered), over the levels H and L of every input and every
// registered output's present level; a combinatorial output's column reads
// unknown, as in the device model, so each function is written with two
// rails, "the level is H" and "the level is L" (neither: X). Both maps' sums
// of products are encoded into clauses (one variable per AND and OR, as
// Tseitin does), and for each output a miter, the two maps' rails differing,
// is asked for a satisfying assignment: there is none exactly when the output
// behaves alike for every level.

#include <vector>

#include "fuses/fuse_map.h"
#include "fuses/set_kinds.h"

struct FuseMapSide {
  const FuseMap* map = nullptr;
  SetKinds kinds;
};

enum class OutputRole : uint8_t { combinatorial, registered };

struct OutputDifference {
  int pin = 0;
  bool roles_differ = false;                    // one map's set makes it registered, the other's combinatorial
  OutputRole role = OutputRole::combinatorial;  // in the first map
  // Where the functions differ (when the roles agree): by pin, 1 H, 0 L, -1 a
  // pin neither function reads; the output's level (or next level) in each
  // map, as a Level of sim/function_table.h (H 1, L 2, X 0).
  std::vector<int8_t> levels;
  uint8_t first = 0;
  uint8_t second = 0;
  bool reads_registers = false;  // a registered output's level is among the levels that show it
};

// Every output of `device` on which `a` and `b` differ, in pin order: empty
// when they behave alike.
std::vector<OutputDifference> fuse_map_differences(const DeviceProfile& device, const FuseMapSide& a,
                                                   const FuseMapSide& b);

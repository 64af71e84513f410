#pragma once
// The kind of each output set: combinatorial (its outputs bypass the register
// and follow their sums at once) or registered. The simulator takes the kinds
// beside the map, since a JEDEC file need not hold the bypass cells.

#include "fuses/fuse_map.h"

class SetKinds {
 public:
  bool combinatorial(int set) const { return (combinatorial_ >> set) & 1u; }
  bool registered(int set) const { return !combinatorial(set); }
  void make_combinatorial(int set) { combinatorial_ |= 1u << set; }
  bool operator==(const SetKinds&) const = default;

 private:
  unsigned combinatorial_ = 0;  // bit s: set s
};

// Combinatorial where the map's bypass cell is blown, as a compiled design
// blows it for an output written with "=".
SetKinds bypass_set_kinds(const DeviceProfile& device, const FuseMap& map);

#pragma once
#include <vector>

#include "compiler/fuse_map.h"

// Every fuse of the device in the address order of the JEDEC file, true where
// the cell is blown: the and_array row by row, the output polarity cells in the
// reports' pin order, the two steering cells of each row, then (40-pin only,
// where the profile lists them) the bypass cell of each output set. The 84-pin
// device defines no bypass cells in its fuse list.
std::vector<bool> fuse_list(const DeviceProfile& device, const FuseMap& map);

// The fuses on each line of the JEDEC file, in order: the lines of the programs'
// J file, which every JEDEC file of this system keeps.
std::vector<int> fuse_line_lengths(const DeviceProfile& device);

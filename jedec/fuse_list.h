#pragma once
// The fuse list of a JEDEC file, which the writers and the reader share.

#include <string_view>
#include <vector>

#include "fuses/fuse_map.h"

// Every fuse of the device in the address order of the JEDEC file, true where
// the cell is blown: the and_array row by row, the output polarity cells in the
// reports' pin order, the two steering cells of each row, then (40-pin only,
// where the profile lists them) the bypass cell of each output set. The 84-pin
// device defines no bypass cells in its fuse list.
std::vector<bool> fuse_list(const DeviceProfile& device, const FuseMap& map);

// The fuses of that list after the and_array's rows * columns, in the same
// order, into `fuses`; returns how many.
inline constexpr int max_fuses_after_array = max_output_pins + 2 * max_rows + max_output_sets;
int fuses_after_array(const DeviceProfile& device, const FuseMap& map, bool (&fuses)[max_fuses_after_array]);

// The reverse: sets the cells of a map from a fuse list in that order.
void place_fuse_list(const DeviceProfile& device, const std::vector<bool>& fuses, FuseMap& map);

// The fuses on each line of the JEDEC file, in order: the lines of the programs'
// J file, which every JEDEC file of this system keeps. The and_array's lines hold
// fuses_per_array_line fuses each, so that none crosses a row (the columns are
// whole 64s, devices/geometry.h).
inline constexpr int fuses_per_array_line = 64;
inline constexpr int fuses_per_steering_line = 32;
inline constexpr int max_fuse_lines =
    max_rows * max_columns / fuses_per_array_line + 1 + 2 * max_rows / fuses_per_steering_line + 1;
// A fixed array rather than a vector: writing the J file allocates nothing, and
// the interactive programs need none of the C++ runtime's allocation errors.
struct FuseLineLengths {
  int count = 0;
  int lengths[max_fuse_lines];
  const int* begin() const { return lengths; }
  const int* end() const { return lengths + count; }
};
FuseLineLengths fuse_line_lengths(const DeviceProfile& device);

// The number of fuses in the device's fuse list.
int jedec_fuse_count(const DeviceProfile& device);

// The 16-bit sum of the fuses taken as 8-bit words, fuse 0 the lowest bit of the first.
unsigned fuse_checksum(const std::vector<bool>& fuses);

// The start and end of a transmission, and its checksum: the 16-bit sum of every
// byte from the STX to the ETX, both included.
// The field that names the programs' own J file, after its header records.
inline constexpr std::string_view own_file_device_field = "*D2240*";

inline constexpr char jedec_stx = '\x02';
inline constexpr char jedec_etx = '\x03';
unsigned transmission_checksum(std::string_view from_stx_to_etx);

#include "compiler/fuse_map.h"

#include <cstring>

namespace {

struct PackedBit {
  int byte;
  uint8_t mask;
};

PackedBit packed_bit(int column, int row) {
  return PackedBit{32 * (column - 1) + row / 8, static_cast<uint8_t>(1u << (row % 8))};
}

void set_steering(FuseMap& map, int row, int cell, bool blown) {
  bool& current = map.steering[row][cell];
  if (current != blown) map.blown_count += blown ? 1 : -1;
  current = blown;
}

}  // namespace

void clear_fuse_map(FuseMap& map) {
  std::memset(map.and_array, 0, sizeof map.and_array);
  std::memset(map.steering, 0, sizeof map.steering);
  std::memset(map.output_polarity, 0, sizeof map.output_polarity);
  map.blown_count = 0;
}

void clear_output_sets(FuseMap& map) { std::memset(map.output_sets, 0, sizeof map.output_sets); }

bool and_cell(const DeviceProfile& device, const FuseMap& map, int column, int row) {
  if (device.packed_and_array) {
    PackedBit bit = packed_bit(column, row);
    return (map.and_array[bit.byte] & bit.mask) != 0;
  }
  return map.and_array[device.columns * (row - 1) + (column - 1)] != 0;
}

void set_and_cell(const DeviceProfile& device, FuseMap& map, int column, int row, bool blown) {
  if (device.packed_and_array) {
    PackedBit bit = packed_bit(column, row);
    if (blown) {
      map.and_array[bit.byte] |= bit.mask;
    } else {
      map.and_array[bit.byte] &= static_cast<uint8_t>(~bit.mask);
    }
    return;
  }
  map.and_array[device.columns * (row - 1) + (column - 1)] = blown ? 1 : 0;
}

void start_term(const DeviceProfile& device, FuseMap& map, int row, int pin) {
  bool odd = pin % 2 == 1;
  set_steering(map, row, 1, !odd);
  set_steering(map, row, 2, odd);
  for (int column = 1; column <= device.columns; ++column) {
    if (!and_cell(device, map, column, row)) ++map.blown_count;
    set_and_cell(device, map, column, row, true);
  }
}

void connect(const DeviceProfile& device, FuseMap& map, int column, int row) {
  if (and_cell(device, map, column, row)) --map.blown_count;
  set_and_cell(device, map, column, row, false);
}

void set_output_polarity(FuseMap& map, int pin, bool blown) { map.output_polarity[pin] = blown; }

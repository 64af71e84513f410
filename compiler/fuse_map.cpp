#include "compiler/fuse_map.h"

#include <bit>
#include <cstring>

namespace {

struct PackedBit {
  int byte;
  uint8_t mask;
};

PackedBit packed_bit(int column, int row) {
  return PackedBit{32 * (column - 1) + row / 8, static_cast<uint8_t>(1u << (row % 8))};
}

// Eight one-byte cells (0 or 1) as the bits of one byte, the first cell in bit 0.
uint8_t pack_eight(const uint8_t* cells) {
  static_assert(std::endian::native == std::endian::little);
  uint64_t word;
  std::memcpy(&word, cells, sizeof word);
  return static_cast<uint8_t>((word * 0x0102040810204080ULL) >> 56);
}

// Transposes the 8 x 8 bit matrix held in a word: bit 8i + j moves to bit 8j + i.
uint64_t transpose_eight(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
  x ^= t ^ (t << 28);
  return x;
}

// Packed rows: byte 32 (c - 1) + g holds rows 8g .. 8g + 7 of column c, so the
// same byte of eight neighbouring columns, transposed, gives eight rows of those
// eight columns.
// Whole groups of eight rows are transposed into a scratch block (row 8 g + i at
// index 8 (g - first group) + i), and the wanted rows copied out of it.
void read_packed_rows(const FuseMap& map, int columns, int first, int count, RowCells* rows) {
  int first_group = first / 8;
  int last_group = (first + count - 1) / 8;
  RowCells scratch[max_rows + 16];
  for (int group = first_group; group <= last_group; ++group) {
    RowCells* out = scratch + 8 * (group - first_group);
    for (int k = 0; k < columns / 8; ++k) {
      const uint8_t* bytes = map.and_array + 32 * 8 * k + group;
      uint64_t matrix = 0;
      for (int j = 0; j < 8; ++j) matrix |= uint64_t{bytes[32 * j]} << (8 * j);
      matrix = transpose_eight(matrix);
      for (int i = 0; i < 8; ++i) out[i][k] = static_cast<uint8_t>(matrix >> (8 * i));
    }
  }
  for (int i = 0; i < count; ++i) std::memcpy(rows[i], scratch[first + i - 8 * first_group], static_cast<size_t>(columns / 8));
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

void read_and_rows(const DeviceProfile& device, const FuseMap& map, int first, int count, RowCells* rows) {
  if (device.packed_and_array) {
    read_packed_rows(map, device.columns, first, count, rows);
    return;
  }
  for (int i = 0; i < count; ++i) {
    const uint8_t* cells = map.and_array + device.columns * (first + i - 1);
    for (int k = 0; k < device.columns / 8; ++k) rows[i][k] = pack_eight(cells + 8 * k);
  }
}

// Blows every array cell of a row; returns how many were intact. A packed row is
// one bit of every 32nd byte (columns come in groups of 8, which the compiler
// unrolls): one pass tells whether any cell was blown already, so that only a
// row placed again is counted cell by cell.
int blow_row(const DeviceProfile& device, FuseMap& map, int row) {
  if (!device.packed_and_array) {
    uint8_t* cells = map.and_array + device.columns * (row - 1);
    int blown = 0;
    for (int c = 0; c < device.columns; ++c) blown += cells[c];  // every cell is 0 or 1
    std::memset(cells, 1, static_cast<size_t>(device.columns));
    return device.columns - blown;
  }
  PackedBit bit = packed_bit(1, row);
  uint8_t* bytes = map.and_array + bit.byte;
  uint8_t seen = 0;
  for (int c = 0; c < device.columns; c += 8) {
    for (int j = 0; j < 8; ++j) seen |= bytes[32 * (c + j)];
  }
  int intact = device.columns;
  if ((seen & bit.mask) != 0) {
    for (int c = 0; c < device.columns; ++c) intact -= (bytes[32 * c] & bit.mask) != 0;
  }
  for (int c = 0; c < device.columns; c += 8) {
    for (int j = 0; j < 8; ++j) bytes[32 * (c + j)] |= bit.mask;
  }
  return intact;
}

void start_term(const DeviceProfile& device, FuseMap& map, int row, int pin) {
  bool odd = pin % 2 == 1;
  set_steering(map, row, 1, !odd);
  set_steering(map, row, 2, odd);
  map.blown_count += blow_row(device, map, row);
}

void connect(const DeviceProfile& device, FuseMap& map, int column, int row) {
  if (and_cell(device, map, column, row)) --map.blown_count;
  set_and_cell(device, map, column, row, false);
}

void set_output_polarity(FuseMap& map, int pin, bool blown) { map.output_polarity[pin] = blown; }

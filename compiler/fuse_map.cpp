#include "compiler/fuse_map.h"

#include <bit>
#include <cstring>

namespace {

struct PackedBit {
  int byte;
  uint8_t mask;
};

// A packed row is stored as the bulk reader hands it out: one RowCells.
constexpr int packed_row_bytes = sizeof(RowCells);

// Columns and rows count from 1, so that unsigned arithmetic needs no sign fix-ups.
PackedBit packed_bit(int column, int row) {
  unsigned cell = static_cast<unsigned>(column - 1);
  return PackedBit{packed_row_bytes * (row - 1) + static_cast<int>(cell / 8), static_cast<uint8_t>(1u << (cell % 8))};
}

// One byte per cell, row by row.
int unpacked_index(const DeviceProfile& device, int column, int row) { return device.columns * (row - 1) + (column - 1); }

// Eight one-byte cells (0 or 1) as the bits of one byte, the first cell in bit 0.
uint8_t pack_eight(const uint8_t* cells) {
  static_assert(std::endian::native == std::endian::little);
  uint64_t word;
  std::memcpy(&word, cells, sizeof word);
  return static_cast<uint8_t>((word * 0x0102040810204080ULL) >> 56);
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
  return map.and_array[unpacked_index(device, column, row)] != 0;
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
  map.and_array[unpacked_index(device, column, row)] = blown ? 1 : 0;
}

void read_and_rows(const DeviceProfile& device, const FuseMap& map, int first, int count, RowCells* rows) {
  if (device.packed_and_array) {
    std::memcpy(rows, map.and_array + packed_row_bytes * (first - 1), sizeof(RowCells) * static_cast<size_t>(count));
    return;
  }
  for (int i = 0; i < count; ++i) {
    const uint8_t* cells = map.and_array + device.columns * (first + i - 1);
    for (int k = 0; k < device.columns / 8; ++k) rows[i][k] = pack_eight(cells + 8 * k);
  }
}

namespace {

uint64_t word_at(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Blows the cells of a row of `words` 8-byte words, each cell being the word
// `all_blown` has set (one bit a cell packed, else bit 0 of a byte a cell), and
// returns how many were blown before. They are counted only in a row that holds
// one already, a row placed again.
int blow_words(uint8_t* cells, int words, uint64_t all_blown) {
  uint64_t any = 0;
  for (int k = 0; k < words; ++k) any |= word_at(cells + 8 * k);
  int blown = 0;
  if (any != 0) {
    for (int k = 0; k < words; ++k) blown += std::popcount(word_at(cells + 8 * k));
  }
  for (int k = 0; k < words; ++k) std::memcpy(cells + 8 * k, &all_blown, sizeof all_blown);
  return blown;
}

// Blows every array cell of a row; returns how many were intact.
int blow_row(const DeviceProfile& device, FuseMap& map, int row) {
  if (device.packed_and_array) {
    return device.columns - blow_words(map.and_array + packed_row_bytes * (row - 1), packed_row_bytes / 8, ~uint64_t{0});
  }
  return device.columns - blow_words(map.and_array + device.columns * (row - 1), device.columns / 8, 0x0101010101010101ULL);
}

}  // namespace

// Of the two steering cells exactly the other output's ends blown.
void start_term(const DeviceProfile& device, FuseMap& map, int row, int pin) {
  bool odd = pin % 2 == 1;
  bool* steering = map.steering[row];
  int blown_before = steering[1] + steering[2];
  steering[1] = !odd;
  steering[2] = odd;
  map.blown_count += 1 - blown_before + blow_row(device, map, row);
}

void connect(const DeviceProfile& device, FuseMap& map, int column, int row) {
  if (device.packed_and_array) {
    // The row as two little-endian words: cell c is bit (c - 1) mod 64 of word (c - 1) div 64.
    unsigned cell = static_cast<unsigned>(column - 1);
    uint8_t* bytes = map.and_array + packed_row_bytes * (row - 1) + 8 * (cell / 64);
    uint64_t word = word_at(bytes);
    map.blown_count -= static_cast<int>((word >> (cell % 64)) & 1);
    word &= ~(uint64_t{1} << (cell % 64));
    std::memcpy(bytes, &word, sizeof word);
    return;
  }
  uint8_t& cell = map.and_array[unpacked_index(device, column, row)];
  map.blown_count -= cell;  // every cell is 0 or 1
  cell = 0;
}

void set_output_polarity(FuseMap& map, int pin, bool blown) { map.output_polarity[pin] = blown; }

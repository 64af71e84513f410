#include "fuses/fuse_map.h"

#include <bit>
#include <cassert>
#include <cstring>

#include "base/words.h"

namespace {

constexpr int row_bytes = sizeof(RowCells);
constexpr int cells_per_word = 64;

// The geometry the callers keep to; checked in builds with assertions.
[[maybe_unused]] bool in_array(const DeviceProfile& device, int column, int row) {
  return column >= 1 && column <= device.columns && row >= 1 && row <= device.rows;
}

uint8_t* row_start(FuseMap& map, int row) { return map.and_array + row_bytes * (row - 1); }

// The word of the row that holds cell `column`, and the cell's bit in it: cell c
// is bit (c - 1) mod 64 of word (c - 1) div 64, as the row's bytes are
// little-endian words (base/words.h). Columns count from 1, so that unsigned
// arithmetic needs no sign fix-ups.
struct CellBit {
  uint8_t* word;
  uint64_t mask;
};

CellBit cell_bit(FuseMap& map, int column, int row) {
  unsigned cell = static_cast<unsigned>(column - 1);
  return CellBit{row_start(map, row) + 8 * (cell / cells_per_word), uint64_t{1} << (cell % cells_per_word)};
}

// Blows every array cell of a row; returns how many were intact. The blown ones
// are counted only in a row that holds one already, a row placed again. Whole
// words of the RowCells, a loop of fixed length: the words past the device's
// columns (devices/geometry.h: whole words) hold 0 and are stored as 0.
int blow_row(const DeviceProfile& device, FuseMap& map, int row) {
  constexpr int row_words = row_bytes / 8;
  uint8_t* cells = row_start(map, row);
  int words = device.columns / cells_per_word;
  uint64_t any = 0;
  for (int k = 0; k < row_words; ++k) any |= load_word(cells + 8 * k);
  int blown = 0;
  if (any != 0) {
    for (int k = 0; k < row_words; ++k) blown += std::popcount(load_word(cells + 8 * k));
  }
  for (int k = 0; k < row_words; ++k) store_word(cells + 8 * k, k < words ? ~uint64_t{0} : 0);
  return device.columns - blown;
}

}  // namespace

void clear_fuse_map(FuseMap& map) {
  std::memset(map.and_array, 0, sizeof map.and_array);
  std::memset(map.steering, 0, sizeof map.steering);
  std::memset(map.output_polarity, 0, sizeof map.output_polarity);
  map.blown_count = 0;
}

void clear_output_sets(FuseMap& map) { std::memset(map.output_sets, 0, sizeof map.output_sets); }

bool and_cell([[maybe_unused]] const DeviceProfile& device, const FuseMap& map, int column, int row) {
  assert(in_array(device, column, row));
  unsigned cell = static_cast<unsigned>(column - 1);
  return (and_row(map, row)[cell / 8] >> (cell % 8)) & 1;
}

void set_and_cell([[maybe_unused]] const DeviceProfile& device, FuseMap& map, int column, int row, bool blown) {
  assert(in_array(device, column, row));
  CellBit bit = cell_bit(map, column, row);
  uint64_t word = load_word(bit.word);
  store_word(bit.word, blown ? word | bit.mask : word & ~bit.mask);
}

// Of the two steering cells exactly the other output's ends blown.
void start_term(const DeviceProfile& device, FuseMap& map, int row, int pin) {
  assert(in_array(device, 1, row));
  bool odd = pin % 2 == 1;
  bool* steering = map.steering[row];
  int blown_before = steering[1] + steering[2];
  steering[1] = !odd;
  steering[2] = odd;
  map.blown_count += 1 - blown_before + blow_row(device, map, row);
}

void connect([[maybe_unused]] const DeviceProfile& device, FuseMap& map, int column, int row) {
  assert(in_array(device, column, row));
  CellBit bit = cell_bit(map, column, row);
  uint64_t word = load_word(bit.word);
  map.blown_count -= (word & bit.mask) != 0;
  store_word(bit.word, word & ~bit.mask);
}

void set_output_polarity(FuseMap& map, int pin, bool blown) { map.output_polarity[pin] = blown; }

#include "fuses/fuse_map.h"

#include <bit>
#include <cassert>
#include <cstring>

#include "base/words.h"
#include "fuses/output_pairs.h"

namespace {

constexpr int row_bytes = sizeof(RowCells);
constexpr int cells_per_word = 64;

// The geometry the callers keep to; checked in builds with assertions.
[[maybe_unused]] bool in_array(const DeviceProfile& device, int column, int row) {
  return column >= 1 && column <= device.columns && row >= 1 && row <= device.rows;
}

uint8_t* row_start(uint8_t* and_array, int row) { return and_array + row_bytes * (row - 1); }

// The word of the row that holds cell `column`, and the cell's bit in it: cell c
// is bit (c - 1) mod 64 of word (c - 1) div 64, as the row's bytes are
// little-endian words (base/words.h). Columns count from 1, so that unsigned
// arithmetic needs no sign fix-ups.
struct CellBit {
  uint8_t* word;
  uint64_t mask;
};

CellBit cell_bit(uint8_t* and_array, int column, int row) {
  unsigned cell = static_cast<unsigned>(column - 1);
  return CellBit{row_start(and_array, row) + 8 * (cell / cells_per_word), uint64_t{1} << (cell % cells_per_word)};
}

int blown_in_row(const uint8_t* cells) {
  int blown = 0;
  for (int k = 0; k < row_bytes / 8; ++k) blown += std::popcount(load_word(cells + 8 * k));
  return blown;
}

// Blows every array cell of a row; returns how many were intact. The blown ones
// are counted only in a row that holds one already, a row placed again. Whole
// words of the RowCells, a loop of fixed length: the words past the device's
// columns (devices/geometry.h: whole words) hold 0 and are stored as 0.
int blow_row(const DeviceProfile& device, uint8_t* cells) {
  constexpr int row_words = row_bytes / 8;
  int words = device.columns / cells_per_word;
  uint64_t any = 0;
  for (int k = 0; k < row_words; ++k) any |= load_word(cells + 8 * k);
  int blown = any != 0 ? blown_in_row(cells) : 0;
  for (int k = 0; k < row_words; ++k) store_word(cells + 8 * k, k < words ? ~uint64_t{0} : 0);
  return device.columns - blown;
}

}  // namespace

bool and_cell([[maybe_unused]] const DeviceProfile& device, const FuseMap& map, int column, int row) {
  assert(in_array(device, column, row));
  unsigned cell = static_cast<unsigned>(column - 1);
  return (and_row(map, row)[cell / 8] >> (cell % 8)) & 1;
}

bool blown_count_holds(const FuseMap& map) {
  int blown = 0;
  for (int row = 1; row <= max_rows; ++row) {
    blown += blown_in_row(and_row(map, row)) + map.steering_[row][1] + map.steering_[row][2];
  }
  return blown == map.blown_count_;
}

void clear_fuse_map(FuseMap& map) {
  std::memset(map.and_array_, 0, sizeof map.and_array_);
  std::memset(map.steering_, 0, sizeof map.steering_);
  std::memset(map.output_polarity_, 0, sizeof map.output_polarity_);
  map.blown_count_ = 0;
}

void clear_output_sets(FuseMap& map) { std::memset(map.output_sets_, 0, sizeof map.output_sets_); }

void set_and_cell([[maybe_unused]] const DeviceProfile& device, FuseMap& map, int column, int row, bool blown) {
  assert(in_array(device, column, row));
  CellBit bit = cell_bit(map.and_array_, column, row);
  uint64_t word = load_word(bit.word);
  map.blown_count_ += static_cast<int>(blown) - static_cast<int>((word & bit.mask) != 0);
  store_word(bit.word, blown ? word | bit.mask : word & ~bit.mask);
  assert(blown_count_holds(map));
}

void set_and_row([[maybe_unused]] const DeviceProfile& device, FuseMap& map, int row, const RowCells& cells) {
  assert(in_array(device, 1, row));
  uint8_t* own = row_start(map.and_array_, row);
  map.blown_count_ += blown_in_row(cells) - blown_in_row(own);
  std::memcpy(own, cells, row_bytes);
  assert(blown_count_holds(map));
}

// Of the two steering cells exactly the other output's ends blown.
void start_term(const DeviceProfile& device, FuseMap& map, int row, int pin) {
  assert(in_array(device, 1, row));
  bool* steering = map.steering_[row];
  int own = steering_cell(pin);
  int blown_before = steering[1] + steering[2];
  steering[own] = false;
  steering[3 - own] = true;
  map.blown_count_ += 1 - blown_before + blow_row(device, row_start(map.and_array_, row));
  assert(blown_count_holds(map));
}

void connect([[maybe_unused]] const DeviceProfile& device, FuseMap& map, int column, int row) {
  assert(in_array(device, column, row));
  CellBit bit = cell_bit(map.and_array_, column, row);
  uint64_t word = load_word(bit.word);
  map.blown_count_ -= (word & bit.mask) != 0;
  store_word(bit.word, word & ~bit.mask);
  assert(blown_count_holds(map));
}

void set_steering_cell(FuseMap& map, int row, int cell, bool blown) {
  assert(row >= 1 && row <= max_rows && (cell == 1 || cell == 2));
  bool& steering = map.steering_[row][cell];
  map.blown_count_ += static_cast<int>(blown) - static_cast<int>(steering);
  steering = blown;
  assert(blown_count_holds(map));
}

void set_output_polarity(FuseMap& map, int pin, bool blown) { map.output_polarity_[pin] = blown; }

void set_bypass(FuseMap& map, int set, bool blown) { map.output_sets_[set].bypass = blown; }

void mark_registered(FuseMap& map, int set) { map.output_sets_[set].registered = true; }

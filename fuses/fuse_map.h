#pragma once
// The compiled image of the device: every programmable cell, blown or intact.

#include <cstdint>

#include "devices/device_profile.h"

struct OutputSet {
  bool registered;  // compile mark: an output of the set was written with ':='
  bool bypass;      // the set's bypass cell, blown when an output was written with "="
};

// A row of and_array cells, eight to a byte: bit j of byte k is cell (8k + j + 1, row),
// 1 = blown. Bytes past the device's columns stay 0.
using RowCells = uint8_t[max_columns / 8];

struct FuseMap {
  // and_array cells, row by row, one bit per cell, every device alike: row r is
  // the RowCells at byte 16 (r - 1), so cell (c, r) is bit (c - 1) mod 8 of byte
  // 16 (r - 1) + (c - 1) div 8. Only this module's functions touch it.
  static constexpr int and_bytes = max_rows * static_cast<int>(sizeof(RowCells));
  uint8_t and_array[and_bytes];
  bool steering[max_rows + 1][3];      // [row][cell 1 or 2], true = blown
  bool output_polarity[max_pins + 1];  // true = blown
  OutputSet output_sets[max_output_sets + 1];
  int32_t blown_count;                 // blown cells of and_array and steering
};

// Every and_array, steering and output_polarity cell intact, blown_count 0.
void clear_fuse_map(FuseMap& map);
// Every registered and bypass mark false.
void clear_output_sets(FuseMap& map);

bool and_cell(const DeviceProfile& device, const FuseMap& map, int column, int row);
void set_and_cell(const DeviceProfile& device, FuseMap& map, int column, int row, bool blown);

// The cells of row `row` where they lie, a RowCells: for the reports, which
// turn each byte into eight characters at once.
inline const uint8_t* and_row(const FuseMap& map, int row) { return map.and_array + sizeof(RowCells) * (row - 1); }

// Places a product term for output `pin` in `row`: every cell of the row blown,
// the steering cell of the other output of the pair blown and the own one intact.
void start_term(const DeviceProfile& device, FuseMap& map, int row, int pin);
// Makes cell (column, row) intact.
void connect(const DeviceProfile& device, FuseMap& map, int column, int row);
void set_output_polarity(FuseMap& map, int pin, bool blown);

// Row of the k-th product term (from 1) of an output pin.
inline int term_row(const DeviceProfile& device, int pin, int k) {
  return device.pins[pin].first_row + device.pins[pin].row_step * (k - 1);
}

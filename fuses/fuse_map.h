#pragma once
// The compiled image of the device: every programmable cell, blown or intact.
// The cells are private: they are read and written only through the functions
// below, and every writer keeps blown_count true (builds with assertions
// recount it after each change).

#include <cstdint>

#include "devices/device_profile.h"

struct OutputSet {
  bool registered;  // compile mark: an output of the set was written with ':='
  bool bypass;      // the set's bypass cell, blown when an output was written with "="
};

// A row of and_array cells, eight to a byte: bit j of byte k is cell (8k + j + 1, row),
// 1 = blown. Bytes past the device's columns stay 0.
using RowCells = uint8_t[max_columns / 8];

class FuseMap {
 public:
  static constexpr int and_bytes = max_rows * static_cast<int>(sizeof(RowCells));

 private:
  // and_array cells, row by row, one bit per cell, every device alike: row r is
  // the RowCells at byte 16 (r - 1), so cell (c, r) is bit (c - 1) mod 8 of byte
  // 16 (r - 1) + (c - 1) div 8.
  uint8_t and_array_[and_bytes];
  bool steering_[max_rows + 1][3];      // [row][cell 1 or 2], true = blown
  bool output_polarity_[max_pins + 1];  // true = blown
  OutputSet output_sets_[max_output_sets + 1];
  int32_t blown_count_;  // blown cells of and_array and steering

  friend void clear_fuse_map(FuseMap& map);
  friend void clear_output_sets(FuseMap& map);
  friend const uint8_t* and_row(const FuseMap& map, int row);
  friend bool steering_blown(const FuseMap& map, int row, int cell);
  friend bool polarity_blown(const FuseMap& map, int pin);
  friend const OutputSet& output_set(const FuseMap& map, int set);
  friend int32_t blown_count(const FuseMap& map);
  friend bool blown_count_holds(const FuseMap& map);
  friend void set_and_cell(const DeviceProfile& device, FuseMap& map, int column, int row, bool blown);
  friend void set_and_row(const DeviceProfile& device, FuseMap& map, int row, const RowCells& cells);
  friend void start_term(const DeviceProfile& device, FuseMap& map, int row, int pin);
  friend void connect(const DeviceProfile& device, FuseMap& map, int column, int row);
  friend void set_steering_cell(FuseMap& map, int row, int cell, bool blown);
  friend void set_output_polarity(FuseMap& map, int pin, bool blown);
  friend void set_bypass(FuseMap& map, int set, bool blown);
  friend void mark_registered(FuseMap& map, int set);
};

// ---- Readers ----

bool and_cell(const DeviceProfile& device, const FuseMap& map, int column, int row);
// The cells of row `row` where they lie, a RowCells: for the reports, which
// turn each byte into eight characters at once.
inline const uint8_t* and_row(const FuseMap& map, int row) {
  return map.and_array_ + sizeof(RowCells) * static_cast<unsigned>(row - 1);
}
// Steering cell 1 or 2 of a row.
inline bool steering_blown(const FuseMap& map, int row, int cell) { return map.steering_[row][cell]; }
inline bool polarity_blown(const FuseMap& map, int pin) { return map.output_polarity_[pin]; }
// An output set's bypass cell and compile mark.
inline const OutputSet& output_set(const FuseMap& map, int set) { return map.output_sets_[set]; }
// The blown cells of and_array and steering.
inline int32_t blown_count(const FuseMap& map) { return map.blown_count_; }
// Whether blown_count equals the blown cells counted one by one: the check
// that every writer's assertion makes.
bool blown_count_holds(const FuseMap& map);

// ---- Writers ----

// Every and_array, steering and output_polarity cell intact, blown_count 0.
void clear_fuse_map(FuseMap& map);
// Every registered and bypass mark false.
void clear_output_sets(FuseMap& map);

void set_and_cell(const DeviceProfile& device, FuseMap& map, int column, int row, bool blown);
// Every and_array cell of a row at once, as a RowCells (bytes past the
// device's columns 0): the JEDEC reader's row of fuses.
void set_and_row(const DeviceProfile& device, FuseMap& map, int row, const RowCells& cells);
// Places a product term for output `pin` in `row`: every cell of the row blown,
// the steering cell of the other output of the pair blown and the own one intact.
void start_term(const DeviceProfile& device, FuseMap& map, int row, int pin);
// Makes cell (column, row) intact.
void connect(const DeviceProfile& device, FuseMap& map, int column, int row);
void set_steering_cell(FuseMap& map, int row, int cell, bool blown);
void set_output_polarity(FuseMap& map, int pin, bool blown);
void set_bypass(FuseMap& map, int set, bool blown);
// Notes that an output of the set was written with ':='.
void mark_registered(FuseMap& map, int set);

#pragma once
// The rows of the output pairs and their steering cells. The 16 rows of a pair
// serve both of its outputs: the pair's first pin takes its terms from the
// lowest row upwards, the second from the highest downwards. Each row has two
// steering cells; while a row's cell for an output is intact, the row feeds
// that output.

#include "devices/device_profile.h"
#include "fuses/fuse_map.h"

// Whether output `pin` is its pair's first pin (the one whose rows count up).
inline bool is_pair_first_pin(const DeviceProfile& device, int pin) { return device.pins[pin].row_step > 0; }

// The output pair's first pin.
inline int pair_first_pin(const DeviceProfile& device, int pin) {
  return is_pair_first_pin(device, pin) ? pin : device.pins[pin].partner;
}

// The lowest row of the output pair that `pin` belongs to.
inline int pair_low_row(const DeviceProfile& device, int pin) {
  return device.pins[pair_first_pin(device, pin)].first_row;
}

// The rows of a pair, lowest first: for (int row : pair_rows(device, pin)).
struct PairRows {
  struct Row {
    int row;
    int operator*() const { return row; }
    Row& operator++() {
      ++row;
      return *this;
    }
    bool operator!=(const Row& other) const { return row != other.row; }
  };
  int low;
  Row begin() const { return {low}; }
  Row end() const { return {low + rows_per_pair}; }
};
inline PairRows pair_rows(const DeviceProfile& device, int pin) { return {pair_low_row(device, pin)}; }

// Whether `row` is one of the rows of the pair of output `pin`.
inline bool pair_holds_row(const DeviceProfile& device, int pin, int row) {
  int low = pair_low_row(device, pin);
  return row >= low && row < low + rows_per_pair;
}

// The first pin of the pair that holds `row`.
int row_pair_first_pin(const DeviceProfile& device, int row);

// Row of the k-th product term (from 1) of an output pin.
inline int term_row(const DeviceProfile& device, int pin, int k) {
  return device.pins[pin].first_row + device.pins[pin].row_step * (k - 1);
}

// The steering cell of a row that connects it to output `pin`: cell 1 for an
// odd pin, cell 2 for an even one (by the pin's number, on both devices).
constexpr int steering_cell(int pin) { return pin % 2 == 1 ? 1 : 2; }

// The output of `row`'s pair that steering cell `cell` connects.
int steering_pin(const DeviceProfile& device, int row, int cell);

// Whether `row` feeds output `pin`: its steering cell for the pin is intact.
inline bool row_feeds(const FuseMap& map, int row, int pin) { return !steering_blown(map, row, steering_cell(pin)); }

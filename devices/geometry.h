#pragma once
// The table builders with which the two profiles fill their geometry, and the
// checks every profile passes when it is compiled; used by devices/ alone.

#include <initializer_list>

#include "devices/device_profile.h"

constexpr void assign_columns(DeviceProfile& device, std::initializer_list<int> pins,
                              std::initializer_list<int> true_columns, int complement_offset) {
  const int* column = true_columns.begin();
  for (int pin : pins) {
    device.pins[pin].true_column = *column;
    device.pins[pin].complement_column = *column + complement_offset;
    ++column;
  }
}

constexpr void assign_pair(DeviceProfile& device, int first_pin, int second_pin, int low_row) {
  device.pins[first_pin].first_row = low_row;
  device.pins[first_pin].row_step = 1;
  device.pins[first_pin].partner = second_pin;
  device.pins[second_pin].first_row = low_row + rows_per_pair - 1;
  device.pins[second_pin].row_step = -1;
  device.pins[second_pin].partner = first_pin;
}

constexpr void assign_set(DeviceProfile& device, int set, std::initializer_list<int> pins) {
  int i = 0;
  for (int pin : pins) {
    device.pins[pin].output_set = set;
    device.set_pins[set][i++] = pin;
  }
}

namespace profile_checks {

// A failed check is a throw, which no constant expression may reach: the
// compiler then names the check in its error.
constexpr void require(bool holds, const char* what) {
  if (!holds) throw what;
}

// The sizes fit the shared tables; the columns make whole 64-bit words of a
// fuse-map row and whole JEDEC array lines; the rows whole steering lines.
constexpr void check_sizes(const DeviceProfile& d) {
  require(d.pin_count >= 1 && d.pin_count <= max_pins, "pin count within max_pins");
  require(d.rows >= 1 && d.rows <= max_rows && d.rows % rows_per_pair == 0, "rows within max_rows, whole pairs");
  require(d.columns >= 64 && d.columns <= max_columns && d.columns % 64 == 0, "columns: whole 64-cell words");
  require(d.output_set_count >= 1 && d.output_set_count <= max_output_sets, "output sets within max_output_sets");
  require(d.output_count == d.output_set_count * pins_per_set, "every set holds pins_per_set outputs");
  require(d.output_count <= max_output_pins, "outputs within max_output_pins");
}

// Every column 1..columns is the true or the complement column of exactly one pin.
constexpr void check_columns(const DeviceProfile& d) {
  int owners[max_columns + 1] = {};
  for (int pin = 1; pin <= d.pin_count; ++pin) {
    const PinGeometry& g = d.pins[pin];
    if (g.true_column == 0) continue;
    for (int column : {g.true_column, g.complement_column}) {
      require(column >= 1 && column <= d.columns, "input columns within the array");
      ++owners[column];
    }
  }
  for (int column = 1; column <= d.columns; ++column) require(owners[column] == 1, "every column owned once");
}

// Every output pin shares its pair's 16 rows with its partner, one from each
// end, and every row belongs to exactly one pair.
constexpr void check_pairs(const DeviceProfile& d) {
  int owners[max_rows + 1] = {};
  int outputs = 0;
  for (int pin = 1; pin <= d.pin_count; ++pin) {
    const PinGeometry& g = d.pins[pin];
    if (g.output_set == 0) continue;
    ++outputs;
    require(g.partner >= 1 && g.partner <= d.pin_count && d.pins[g.partner].partner == pin, "partners of each other");
    if (g.row_step != 1) continue;
    const PinGeometry& second = d.pins[g.partner];
    require(second.row_step == -1 && second.first_row == g.first_row + rows_per_pair - 1,
            "a pair's rows from both ends");
    require(g.first_row >= 1 && second.first_row <= d.rows, "a pair's rows within the array");
    for (int row = g.first_row; row <= second.first_row; ++row) ++owners[row];
  }
  require(outputs == d.output_count, "output_count outputs");
  for (int row = 1; row <= d.rows; ++row) require(owners[row] == 1, "every row owned by one pair");
}

// The sets list exactly the pins that name them; the reports' order lists
// every output once.
constexpr void check_sets_and_order(const DeviceProfile& d) {
  int listed[max_pins + 1] = {};
  for (int set = 1; set <= d.output_set_count; ++set) {
    for (int pin : d.set_pins[set]) {
      require(pin >= 1 && pin <= d.pin_count && d.pins[pin].output_set == set, "set members name their set");
      ++listed[pin];
    }
  }
  int ordered[max_pins + 1] = {};
  for (int i = 0; i < d.output_count; ++i) {
    int pin = d.report_order[i];
    require(pin >= 1 && pin <= d.pin_count, "report order lists pins");
    ++ordered[pin];
  }
  for (int pin = 1; pin <= d.pin_count; ++pin) {
    int expected = d.pins[pin].output_set != 0 ? 1 : 0;
    require(listed[pin] == expected && ordered[pin] == expected, "every output in one set and once in the order");
  }
}

// The plot's polarity heading groups every output once; the JEDEC addresses
// fit their digits.
constexpr void check_reports(const DeviceProfile& d) {
  int grouped = 0;
  for (int count : d.plot.polarity_groups) grouped += count;
  require(grouped == d.output_count, "the polarity heading groups every output");
  long fuses = long{d.rows} * d.columns + d.output_count + 2L * d.rows + (d.jedec_bypass_line ? d.output_set_count : 0);
  long limit = 1;
  for (int i = 0; i < d.jedec_address_digits; ++i) limit *= 10;
  require(d.jedec_address_digits >= 2 && d.jedec_address_digits <= 8 && fuses <= limit,
          "JEDEC addresses fit their digits");
}

}  // namespace profile_checks

// True, or a compile error naming the failed check when used in a static_assert.
constexpr bool profile_is_sound(const DeviceProfile& device) {
  using namespace profile_checks;
  check_sizes(device);
  check_columns(device);
  check_pairs(device);
  check_sets_and_order(device);
  check_reports(device);
  const PinGeometry& clock = device.pins[device.clock_pin];
  require(
      device.clock_pin >= 1 && device.clock_pin <= device.pin_count && clock.true_column == 0 && clock.output_set == 0,
      "the clock pin owns no input column and drives no output");
  return true;
}

/*
 * Fills a profile's pin tables; each builder writes fields of its own, so columns, pairs and sets
 * can be assigned in any order.
 */
#include "devices/geometry.h"

void assign_columns(DeviceProfile& device, std::initializer_list<int> pins, std::initializer_list<int> true_columns,
                    int complement_offset) {
  const int* column = true_columns.begin();
  for (int pin : pins) {
    device.pins[pin].true_column = *column;
    device.pins[pin].complement_column = *column + complement_offset;
    ++column;
  }
}

// The pins share sixteen rows from opposite ends: low_row 17 starts the first at 17 counting up,
// the second at 32 counting down.
void assign_pair(DeviceProfile& device, int first_pin, int second_pin, int low_row) {
  device.pins[first_pin].first_row = low_row;
  device.pins[first_pin].row_step = 1;
  device.pins[first_pin].partner = second_pin;
  device.pins[second_pin].first_row = low_row + rows_per_pair - 1;
  device.pins[second_pin].row_step = -1;
  device.pins[second_pin].partner = first_pin;
}

void assign_set(DeviceProfile& device, int set, std::initializer_list<int> pins) {
  int i = 0;
  for (int pin : pins) {
    device.pins[pin].output_set = set;
    device.set_pins[set][i++] = pin;
  }
}

/*
 * Finds a row's pair by search, then its output by steering cell.
 */
#include "fuses/output_pairs.h"

int row_pair_first_pin(const DeviceProfile& device, int row) {
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (is_pair_first_pin(device, pin) && pair_holds_row(device, pin, row)) return pin;
  }
  return 0;
}

int steering_pin(const DeviceProfile& device, int row, int cell) {
  int first = row_pair_first_pin(device, row);
  // If first is 15, cell 1 yields 15, cell 2 its partner.
  return steering_cell(first) == cell ? first : device.pins[first].partner;
}

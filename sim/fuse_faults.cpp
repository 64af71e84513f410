/*
 * Lists single-fuse changes as cell positions and applies one to a map on request. A fault does
 * not record the state of its cell, so fault_cell_blown reads it from the map at hand and
 * flip_fault writes the opposite back there.
 */
#include "sim/fuse_faults.h"

#include "fuses/fuse_terms.h"
#include "fuses/output_pairs.h"

std::vector<FuseFault> fuse_faults(const DeviceProfile& device, const FuseMap& map) {
  std::vector<FuseFault> faults;
  bool used_output[max_pins + 1] = {};
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    // A pair's rows are walked from its first pin alone; a second walk from the partner would list
    // them again.
    if (!is_output_pin(device, pin) || !is_pair_first_pin(device, pin)) continue;
    int partner = device.pins[pin].partner;
    for (int row : pair_rows(device, pin)) {
      if (!row_in_use(device, map, row)) continue;
      for (int column = 1; column <= device.columns; ++column) faults.push_back({FaultKind::and_cell, row, column, 0});
      for (int output : {pin, partner}) {
        faults.push_back({FaultKind::steering, row, 0, output});
        if (row_feeds(map, row, output)) used_output[output] = true;
      }
    }
  }
  // Flags instead of immediate pushes give an output one polarity fault however many rows feed it.
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (used_output[pin]) faults.push_back({FaultKind::polarity, 0, 0, pin});
  }
  return faults;
}

bool fault_cell_blown(const DeviceProfile& device, const FuseMap& map, const FuseFault& fault) {
  switch (fault.kind) {
    case FaultKind::and_cell: return and_cell(device, map, fault.column, fault.row);
    case FaultKind::steering: return steering_blown(map, fault.row, steering_cell(fault.pin));
    case FaultKind::polarity: return polarity_blown(map, fault.pin);
  }
  return false;
}

void flip_fault(const DeviceProfile& device, FuseMap& map, const FuseFault& fault) {
  // The setters take a target state, so the cell is read before it is written.
  bool blown = fault_cell_blown(device, map, fault);
  switch (fault.kind) {
    case FaultKind::and_cell: set_and_cell(device, map, fault.column, fault.row, !blown); break;
    case FaultKind::steering: set_steering_cell(map, fault.row, steering_cell(fault.pin), !blown); break;
    case FaultKind::polarity: set_output_polarity(map, fault.pin, !blown); break;
  }
}

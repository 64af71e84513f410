/*
 * Turns the intact cells of an AND-array row into literals, and traces a column back to its pin;
 * the map is only read here.
 */
#include "fuses/fuse_terms.h"

FuseTerm read_term(const DeviceProfile& device, const FuseMap& map, int row) {
  FuseTerm term;
  term.row = row;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!owns_input_column(device, pin)) continue;
    int intact = 0;
    for (bool high : {true, false}) {
      int column = literal_column(device, pin, high);
      // A blown cell leaves its column unconnected, so it adds no literal.
      if (and_cell(device, map, column, row)) continue;
      term.literals.push_back({static_cast<uint8_t>(pin), static_cast<uint8_t>(column), high});
      ++intact;
    }
    // Once one pin has both columns intact, later pins cannot clear the mark.
    term.dead = term.dead || intact == 2;
  }
  return term;
}

bool never_true(const FuseTerm& term) {
  bool seen[max_pins + 1][2] = {};
  for (const FuseLiteral& literal : term.literals) {
    // The opposite level of the same pin was met earlier, so the order of the literals does not
    // matter.
    if (seen[literal.pin][!literal.high]) return true;
    seen[literal.pin][literal.high] = true;
  }
  return false;
}

FuseLiteral column_literal(const DeviceProfile& device, int column) {
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    const PinGeometry& g = device.pins[pin];
    if (g.true_column == column || g.complement_column == column) {
      return {static_cast<uint8_t>(pin), static_cast<uint8_t>(column), g.true_column == column};
    }
  }
  return {0, static_cast<uint8_t>(column), false};
}

bool row_in_use(const DeviceProfile& device, const FuseMap& map, int row) {
  // start_term blows one steering cell, so a row it placed is found here without scanning columns.
  if (steering_blown(map, row, 1) || steering_blown(map, row, 2)) return true;
  for (int column = 1; column <= device.columns; ++column) {
    if (and_cell(device, map, column, row)) return true;
  }
  return false;
}

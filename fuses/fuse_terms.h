#pragma once
// A row of the AND array read as its product term, and the literal of each
// column. An intact cell connects its column: a pin's true column is the
// literal "the pin is high" (its name as the pin list writes it true), its
// complement column "the pin is low". A term that holds both columns of a pin
// is dead: it is false whatever the levels, that pin's unknown level included
// (a row whose cells are all intact is one).

#include <cstdint>
#include <vector>

#include "fuses/fuse_map.h"
#include "fuses/output_pairs.h"

struct FuseLiteral {
  uint8_t pin;
  uint8_t column;
  bool high;  // the pin's true column: the literal holds while the pin is high
};

struct FuseTerm {
  int row = 0;
  std::vector<FuseLiteral> literals;  // by pin, its true column first
  bool dead = false;                  // never true: both columns of a pin are intact
};

// The term of `row` as `map` programs it: the literals of its intact cells.
FuseTerm read_term(const DeviceProfile& device, const FuseMap& map, int row);

// Whether the literals hold both columns of one pin: the term is dead. For a
// term changed after it was read; read_term sets `dead` itself.
bool never_true(const FuseTerm& term);

// The literal of a column: the pin that owns it and whether it is the pin's
// true column (pin 0 for a column no pin owns).
FuseLiteral column_literal(const DeviceProfile& device, int column);

// The column of a pin's literal: its true column when `high`, else its complement column.
inline int literal_column(const DeviceProfile& device, int pin, bool high) {
  return high ? device.pins[pin].true_column : device.pins[pin].complement_column;
}

// A row in use holds a product term: any of its cells, of the AND array or of
// steering, is blown. A row that holds no term keeps every cell intact.
bool row_in_use(const DeviceProfile& device, const FuseMap& map, int row);

// A term of output `pin`: a row of its pair in use whose steering feeds it.
inline bool row_is_term_of(const DeviceProfile& device, const FuseMap& map, int row, int pin) {
  return row_in_use(device, map, row) && row_feeds(map, row, pin);
}

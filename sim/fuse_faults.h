#pragma once
// The single-fuse faults of a fuse map that test vectors aim at: one cell of a
// used row or one polarity cell of a used output programmed the other way.
//
// A used row is a row that holds a product term: some of its cells are blown
// (a row whose cells are all intact is false whatever the levels, an unused
// row). A used output has a used row steered to it. The faults are: every AND
// cell of every used row, blown instead of intact or the reverse; both steering
// cells of every used row; the polarity cell of every used output.

#include <vector>

#include "fuses/fuse_map.h"

enum class FaultKind { and_cell, steering, polarity };

struct FuseFault {
  FaultKind kind;
  int row = 0;     // and_cell, steering: the row
  int column = 0;  // and_cell: the cell's column
  int pin = 0;     // steering: the output that the cell connects the row to; polarity: the output
};

// The rows of a pair whose AND cells are not all intact.
bool row_in_use(const DeviceProfile& device, const FuseMap& map, int row);

// The output pair's first pin (the one whose rows count up) and its lowest row.
int pair_first_pin(const DeviceProfile& device, int pin);
int pair_low_row(const DeviceProfile& device, int pin);

// The steering cell (1 or 2) of a row that connects it to output `pin`.
inline int steering_cell_of(int pin) { return pin % 2 == 1 ? 1 : 2; }

// Every fault of `map`, row by row in row order, then the polarity cells in pin order.
std::vector<FuseFault> fuse_faults(const DeviceProfile& device, const FuseMap& map);

// Programs the fault's cell the other way (applying it twice undoes it).
void flip_fault(const DeviceProfile& device, FuseMap& map, const FuseFault& fault);

// Whether the fault's cell is blown in `map`.
bool fault_cell_blown(const DeviceProfile& device, const FuseMap& map, const FuseFault& fault);

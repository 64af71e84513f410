#pragma once
// The single-fuse faults of a fuse map that test vectors aim at: one cell of a
// used row or one polarity cell of a used output programmed the other way.
//
// A used row is a row in use (fuses/fuse_terms.h: it holds a product term). A
// used output has a used row steered to it. The faults are: every AND cell of
// every used row, blown instead of intact or the reverse; both steering cells
// of every used row; the polarity cell of every used output.

#include <vector>

#include "fuses/fuse_map.h"

enum class FaultKind { and_cell, steering, polarity };

struct FuseFault {
  FaultKind kind;
  int row = 0;     // and_cell, steering: the row
  int column = 0;  // and_cell: the cell's column
  int pin = 0;     // steering: the output that the cell connects the row to; polarity: the output
};

// Every fault of `map`, row by row in row order, then the polarity cells in pin order.
std::vector<FuseFault> fuse_faults(const DeviceProfile& device, const FuseMap& map);

// Programs the fault's cell the other way (applying it twice undoes it).
void flip_fault(const DeviceProfile& device, FuseMap& map, const FuseFault& fault);

// Whether the fault's cell is blown in `map`.
bool fault_cell_blown(const DeviceProfile& device, const FuseMap& map, const FuseFault& fault);

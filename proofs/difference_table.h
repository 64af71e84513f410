#pragma once
// What `zedrax equiv` shows of the outputs on which two fuse maps differ: a
// comment line per output, and a function table with one vector per
// combinatorial difference that needs no register's level, checked on the
// device model to pass on the first map and fail on the second.

#include <string>
#include <vector>

#include "frontend/scanner.h"
#include "proofs/equivalence.h"

struct DifferenceReport {
  std::string text;       // the comment lines, then the table when there is one
  int table_vectors = 0;  // the vectors of the table
};

// `first_name`, `second_name`: how the report calls the two maps; `names`:
// the pin list that names the pins (null: P1, P2, ...).
DifferenceReport difference_report(const DeviceProfile& device, const FuseMapSide& first, const FuseMapSide& second,
                                   const std::vector<OutputDifference>& differences, const PinTable* names,
                                   const std::string& first_name, const std::string& second_name);

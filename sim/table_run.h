#pragma once
// Runs a function table on the device model: each vector drives its inputs,
// pulses the clock when its clock column holds C, and compares every output's
// level with the level expected.

#include <vector>

#include "sim/device_model.h"
#include "sim/function_table.h"

struct TableMismatch {
  int vector;  // index into the table's vectors
  int column;  // index into the table's columns
};

struct TableRun {
  std::vector<OutputLevels> taken;        // per vector: every output's level after it
  std::vector<TableMismatch> mismatches;  // in table order
};

// The table must be free of faults.
TableRun run_table(const SimModel& model, const FunctionTable& table);

// The level that an output of index `output` took, as a table value.
inline Level taken_level(const OutputLevels& levels, int output) {
  if (levels.high >> output & 1) return level_high;
  if (levels.low >> output & 1) return level_low;
  return level_unknown;
}

// The level that output `pin` took after vector `vector` of the run.
inline Level taken_level(const SimModel& model, const TableRun& run, int vector, int pin) {
  return taken_level(run.taken[static_cast<size_t>(vector)], model.output_index[pin]);
}

enum class TableWarningKind {
  no_clock,          // registered outputs, and no column holds C
  output_unchecked,  // outputs with product terms that no vector checks
  output_undriven,   // table columns of output pins that no product term drives: their values are expected, not driven
};

struct TableWarning {
  TableWarningKind kind;
  int line;               // file line
  std::vector<int> pins;  // output_unchecked, output_undriven: the outputs, in pin order
};

// What the table leaves untested: outputs that the fuse map uses (rows that
// can be true, steered to them) and no vector checks; registered outputs in
// use and no clock.
std::vector<TableWarning> check_table(const SimModel& model, const FunctionTable& table);

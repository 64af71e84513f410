#include "sim/table_run.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "sim/bit_matrix.h"

namespace {

// The lowest bit of each of 8 bytes, gathered into one byte (byte i to bit i).
uint64_t gather_bits(uint64_t bytes) { return ((bytes & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56; }

// Eight values from `values`, those at `end` and after (the next vector's, or
// the padding) left out.
uint64_t eight_values(const uint8_t* values, const uint8_t* end) {
  uint64_t word;
  std::memcpy(&word, values, sizeof word);
  ptrdiff_t kept = end - values;
  return kept >= 8 ? word : word & ((uint64_t{1} << (8 * kept)) - 1);
}

// One batch of a table's vectors turned into signals' lanes: each column's H
// and L values as bit-planes, one bit per vector.
struct ColumnPlanes {
  static constexpr int blocks = 2;  // up to 128 columns
  uint64_t high[blocks][64];
  uint64_t low[blocks][64];
  uint64_t clock = 0;
};

void take_batch(const FunctionTable& table, int first, int count, ColumnPlanes& planes) {
  size_t columns = table.columns.size();
  int blocks = static_cast<int>((columns + 63) / 64);
  std::memset(planes.high, 0, sizeof planes.high);
  std::memset(planes.low, 0, sizeof planes.low);
  planes.clock = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t* values = table.vector(first + i);
    const uint8_t* end = values + columns;
    for (size_t c = 0; c < columns; c += 8) {
      uint64_t word = eight_values(values + c, end);
      planes.high[c / 64][i] |= gather_bits(word) << (c % 64);
      planes.low[c / 64][i] |= gather_bits(word >> 1) << (c % 64);
    }
    if (table.clock_column >= 0) planes.clock |= uint64_t{values[table.clock_column] == level_pulse} << i;
  }
  for (int b = 0; b < blocks; ++b) {
    transpose64(planes.high[b]);
    transpose64(planes.low[b]);
  }
}

}  // namespace

TableRun run_table(const SimModel& model, const FunctionTable& table) {
  TableRun run;
  int count = table.vector_count();
  run.taken.resize(static_cast<size_t>(count));
  size_t columns = table.columns.size();
  auto planes = std::make_unique<ColumnPlanes>();
  auto batch = std::make_unique<VectorBatch>();
  auto levels = std::make_unique<BatchLevels>();
  OutputLevels state = power_up_state();
  std::vector<TableMismatch> found;
  for (int first = 0; first < count; first += lanes_per_batch) {
    int n = count - first < lanes_per_batch ? count - first : lanes_per_batch;
    take_batch(table, first, n, *planes);
    batch->count = n;
    batch->clock = planes->clock;
    for (size_t c = 0; c < columns; ++c) {
      if (table.columns[c].role == ColumnRole::input) {
        batch->pins[table.columns[c].pin] = {planes->high[c / 64][c % 64], planes->low[c / 64][c % 64]};
      }
    }
    evaluate_batch(model, *batch, state, *levels);
    uint64_t taken_high[64] = {};
    uint64_t taken_low[64] = {};
    for (int i = 0; i < n; ++i) {
      run.taken[static_cast<size_t>(first + i)] = levels->taken[i];
      taken_high[i] = levels->taken[i].high;
      taken_low[i] = levels->taken[i].low;
    }
    transpose64(taken_high);
    transpose64(taken_low);
    found.clear();
    for (size_t c = 0; c < columns; ++c) {
      if (table.columns[c].role != ColumnRole::output) continue;
      int o = model.output_index[table.columns[c].pin];
      uint64_t wrong = (planes->high[c / 64][c % 64] & ~taken_high[o]) | (planes->low[c / 64][c % 64] & ~taken_low[o]);
      for (; wrong != 0; wrong &= wrong - 1) found.push_back({first + std::countr_zero(wrong), static_cast<int>(c)});
    }
    std::sort(found.begin(), found.end(), [](const TableMismatch& a, const TableMismatch& b) {
      return a.vector != b.vector ? a.vector < b.vector : a.column < b.column;
    });
    run.mismatches.insert(run.mismatches.end(), found.begin(), found.end());
  }
  return run;
}

std::vector<TableWarning> check_table(const SimModel& model, const FunctionTable& table) {
  std::vector<TableWarning> warnings;
  uint64_t used = used_outputs(model);
  if ((used & model.registered) != 0 && table.clock_column < 0 && table.vector_count() > 0) {
    warnings.push_back({TableWarningKind::no_clock, table.names_line, {}});
  }
  uint64_t checked = 0;
  std::vector<int> undriven;
  for (size_t c = 0; c < table.columns.size(); ++c) {
    if (table.columns[c].role != ColumnRole::output) continue;
    // A designer who lists an unused output pin among the inputs means to drive
    // it; the device does not let a table drive an output.
    int pin = table.columns[c].pin;
    if ((used >> model.output_index[pin] & 1) == 0) undriven.push_back(pin);
    for (int v = 0; v < table.vector_count(); ++v) {
      uint8_t level = table.vector(v)[c];
      if (level == level_high || level == level_low) {
        checked |= uint64_t{1} << model.output_index[table.columns[c].pin];
        break;
      }
    }
  }
  std::vector<int> unchecked;
  for (uint64_t left = used & ~checked; left != 0; left &= left - 1) unchecked.push_back(model.output_pins[std::countr_zero(left)]);
  std::sort(unchecked.begin(), unchecked.end());
  if (!unchecked.empty()) warnings.push_back({TableWarningKind::output_unchecked, table.names_line, unchecked});
  std::sort(undriven.begin(), undriven.end());
  if (!undriven.empty()) warnings.push_back({TableWarningKind::output_undriven, table.names_line, undriven});
  return warnings;
}

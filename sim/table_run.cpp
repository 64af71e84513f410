#include "sim/table_run.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "sim/bit_matrix.h"

namespace {

// One batch of a table's vectors turned into signals' lanes: each column's H
// and L values as bit-planes, one bit per vector.
struct ColumnPlanes {
  uint64_t high[max_pins];  // a table free of faults names each pin at most once
  uint64_t low[max_pins];
  uint64_t clock = 0;
};

// A word of codes holding this many columns or fewer takes its lanes value by
// value: a transpose of the whole word would cost more.
constexpr size_t few_columns = 4;

void take_batch(const FunctionTable& table, int first, int count, ColumnPlanes& planes) {
  size_t columns = table.columns.size();
  size_t words = table.code_words();
  const uint64_t* codes = table.codes.data() + static_cast<size_t>(first) * words;
  // The rule: bit i of high[c] is set when vector first + i holds H in column c
  // (code bit 0), of low[c] when it holds L (code bit 1); both for a pulse. A
  // word of many columns is taken by one transpose of its 64 vectors' codes:
  // bit 2 j of vector i's word becomes bit i of lane 2 j.
  for (size_t k = 0; k < words; ++k) {
    size_t base = 32 * k;
    size_t in_word = columns - base < 32 ? columns - base : 32;
    if (in_word <= few_columns) {
      for (size_t j = 0; j < in_word; ++j) {
        uint64_t high = 0;
        uint64_t low = 0;
        for (int i = 0; i < count; ++i) {
          uint64_t code = codes[static_cast<size_t>(i) * words + k] >> (2 * j);
          high |= (code & 1) << i;
          low |= (code >> 1 & 1) << i;
        }
        planes.high[base + j] = high;
        planes.low[base + j] = low;
      }
      continue;
    }
    uint64_t turned[64];
    for (int i = 0; i < count; ++i) turned[i] = codes[static_cast<size_t>(i) * words + k];
    for (int i = count; i < 64; ++i) turned[i] = 0;
    transpose64(turned);
    for (size_t j = 0; j < in_word; ++j) {
      planes.high[base + j] = turned[2 * j];
      planes.low[base + j] = turned[2 * j + 1];
    }
  }
  int clock = table.clock_column;
  planes.clock = clock >= 0 ? planes.high[clock] & planes.low[clock] : 0;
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
        batch->pins[table.columns[c].pin] = {planes->high[c], planes->low[c]};
      }
    }
    evaluate_batch(model, *batch, state, *levels);
    // Every output's levels in one word (outputs number at most 32): H in the
    // low half, L in the high half, so that one transpose gives both lanes.
    static_assert(max_output_pins <= 32);
    uint64_t taken[64];
    for (int i = 0; i < n; ++i) {
      run.taken[static_cast<size_t>(first + i)] = levels->taken[i];
      taken[i] = levels->taken[i].high | levels->taken[i].low << 32;
    }
    for (int i = n; i < 64; ++i) taken[i] = 0;
    transpose64(taken);
    found.clear();
    for (size_t c = 0; c < columns; ++c) {
      if (table.columns[c].role != ColumnRole::output) continue;
      int o = model.output_index[table.columns[c].pin];
      uint64_t wrong = (planes->high[c] & ~taken[o]) | (planes->low[c] & ~taken[32 + o]);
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
      uint8_t level = table.level(v, c);
      if (level == level_high || level == level_low) {
        checked |= uint64_t{1} << model.output_index[table.columns[c].pin];
        break;
      }
    }
  }
  std::vector<int> unchecked;
  for (uint64_t left = used & ~checked; left != 0; left &= left - 1)
    unchecked.push_back(model.output_pins[std::countr_zero(left)]);
  std::sort(unchecked.begin(), unchecked.end());
  if (!unchecked.empty()) warnings.push_back({TableWarningKind::output_unchecked, table.names_line, unchecked});
  std::sort(undriven.begin(), undriven.end());
  if (!undriven.empty()) warnings.push_back({TableWarningKind::output_undriven, table.names_line, undriven});
  return warnings;
}

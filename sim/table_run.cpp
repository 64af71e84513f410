#include "sim/table_run.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "sim/bit_matrix.h"

namespace {

// The lowest bit of each of 8 bytes, gathered into one byte (byte i to bit i).
uint64_t gather_bits(uint64_t bytes) { return ((bytes & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56; }

// One batch of a table's vectors turned into signals' lanes: each column's H
// and L values as bit-planes, one bit per vector.
struct ColumnPlanes {
  static constexpr int blocks = 2;  // up to 128 columns
  uint64_t high[blocks][64];
  uint64_t low[blocks][64];
  uint64_t clock = 0;
};

// A block of this many columns or fewer takes its lanes value by value: a
// transpose of the whole block would cost more.
constexpr size_t few_columns = 4;

void take_batch(const FunctionTable& table, int first, int count, ColumnPlanes& planes) {
  size_t columns = table.columns.size();
  std::memset(planes.high, 0, sizeof planes.high);
  std::memset(planes.low, 0, sizeof planes.low);
  planes.clock = 0;
  // The rule: bit i of high[c / 64][c % 64] is set when vector first + i holds
  // H in column c, of low when it holds L. Blocks of many columns take 64
  // vectors' rows of bits (eight values to a byte at a time, each value's H and
  // L bits gathered by one product) and transpose them; the values past the
  // last column (the next vector's, or the padding) are masked off.
  size_t last_block = columns == 0 ? 0 : (columns - 1) / 64;
  size_t transposed = columns - 64 * last_block <= few_columns ? last_block : last_block + 1;
  size_t packed = 64 * transposed;
  if (packed > columns) packed = columns;
  uint64_t tail = packed % 8 == 0 ? ~uint64_t{0} : (uint64_t{1} << (8 * (packed % 8))) - 1;
  for (int i = 0; i < count; ++i) {
    const uint8_t* values = table.vector(first + i);
    for (size_t c = 0; c < packed; c += 8) {
      uint64_t word;
      std::memcpy(&word, values + c, sizeof word);
      if (c + 8 > packed) word &= tail;
      planes.high[c / 64][i] |= gather_bits(word) << (c % 64);
      planes.low[c / 64][i] |= gather_bits(word >> 1) << (c % 64);
    }
    for (size_t c = packed; c < columns; ++c) {
      planes.high[c / 64][c % 64] |= uint64_t{values[c] & 1u} << i;
      planes.low[c / 64][c % 64] |= uint64_t{values[c] >> 1 & 1u} << i;
    }
    if (table.clock_column >= 0) planes.clock |= uint64_t{values[table.clock_column] == level_pulse} << i;
  }
  for (size_t b = 0; b < transposed; ++b) {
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
  for (size_t c = 0; c < table.columns.size(); ++c) {
    if (table.columns[c].role != ColumnRole::output) continue;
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
  return warnings;
}

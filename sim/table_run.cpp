#include "sim/table_run.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace {

// The outputs whose pair holds a row that is steered to them and not false
// whatever the levels.
uint64_t used_outputs(const SimModel& model) {
  uint64_t used = 0;
  for (int o = 0; o < model.output_count; ++o) {
    const SimModel::Sum& sum = model.sums[o];
    if (sum.rows & ~(model.dead_rows[sum.word] >> sum.shift)) used |= uint64_t{1} << o;
  }
  return used;
}

}  // namespace

TableRun run_table(const SimModel& model, const FunctionTable& table) {
  TableRun run;
  int count = table.vector_count();
  run.taken.resize(static_cast<size_t>(count));
  size_t columns = table.columns.size();
  // Each output's column, for the mismatches.
  int output_column[max_output_pins];
  for (int& c : output_column) c = -1;
  for (size_t c = 0; c < columns; ++c) {
    if (table.columns[c].role == ColumnRole::output) output_column[model.output_index[table.columns[c].pin]] = static_cast<int>(c);
  }
  auto batch = std::make_unique<VectorBatch>();
  auto levels = std::make_unique<BatchLevels>();
  OutputLevels expected[lanes_per_batch];
  OutputLevels state = power_up_state();
  for (int first = 0; first < count; first += lanes_per_batch) {
    int n = count - first < lanes_per_batch ? count - first : lanes_per_batch;
    batch->count = n;
    batch->clock = 0;
    for (const TableColumn& c : table.columns) batch->pins[c.pin] = {};
    for (int i = 0; i < n; ++i) {
      const uint8_t* values = table.vector(first + i);
      OutputLevels& e = expected[i];
      e = {};
      for (size_t c = 0; c < columns; ++c) {
        const TableColumn& column = table.columns[c];
        uint64_t high = values[c] == level_high;
        uint64_t low = values[c] == level_low;
        switch (column.role) {
          case ColumnRole::input:
            batch->pins[column.pin].high |= high << i;
            batch->pins[column.pin].low |= low << i;
            break;
          case ColumnRole::output: {
            int o = model.output_index[column.pin];
            e.high |= high << o;
            e.low |= low << o;
            break;
          }
          case ColumnRole::clock:
            batch->clock |= uint64_t{values[c] == level_pulse} << i;
            break;
          case ColumnRole::other:
            break;
        }
      }
    }
    evaluate_batch(model, *batch, state, *levels);
    for (int i = 0; i < n; ++i) {
      const OutputLevels& taken = levels->taken[i];
      run.taken[static_cast<size_t>(first + i)] = taken;
      uint64_t wrong = (expected[i].high & ~taken.high) | (expected[i].low & ~taken.low);
      // In column order: the columns of the wrong outputs, sorted.
      std::vector<int> wrong_columns;
      for (; wrong != 0; wrong &= wrong - 1) wrong_columns.push_back(output_column[std::countr_zero(wrong)]);
      std::sort(wrong_columns.begin(), wrong_columns.end());
      for (int c : wrong_columns) run.mismatches.push_back({first + i, c});
    }
  }
  return run;
}

std::vector<TableWarning> check_table(const SimModel& model, const FunctionTable& table) {
  std::vector<TableWarning> warnings;
  uint64_t used = used_outputs(model);
  if ((used & model.registered) != 0 && table.clock_column < 0 && table.vector_count() > 0) {
    warnings.push_back({TableWarningKind::no_clock, table.names_line, 0});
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
  for (uint64_t unchecked = used & ~checked; unchecked != 0; unchecked &= unchecked - 1) {
    warnings.push_back({TableWarningKind::output_unchecked, table.names_line, model.output_pins[std::countr_zero(unchecked)]});
  }
  return warnings;
}

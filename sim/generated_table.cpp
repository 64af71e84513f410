/*
 * Turns generated vectors into a table: the columns are fixed first, then each vector's per-pin
 * levels are read in that column order.
 */
#include "sim/generated_table.h"

FunctionTable generated_table(const GeneratedTests& tests, const std::vector<std::string>& names) {
  FunctionTable table;
  table.present = true;
  auto add = [&](int pin, ColumnRole role) {
    table.columns.push_back({pin, role, 0, 0, names[static_cast<size_t>(pin)]});
  };
  if (tests.clock_pin != 0) {
    add(tests.clock_pin, ColumnRole::clock);
    // The clock is added before the other pins, so its index is 0.
    table.clock_column = 0;
  }
  for (int pin : tests.input_pins) add(pin, ColumnRole::input);
  for (int pin : tests.output_pins) add(pin, ColumnRole::output);
  std::vector<uint8_t> levels;
  for (const TestVector& v : tests.vectors) {
    levels.clear();
    for (const TableColumn& c : table.columns) {
      int8_t level = v.level[c.pin];
      // The clock column ignores v.level and gets a pulse or low; elsewhere a level other than 1
      // or 0 becomes X.
      levels.push_back(c.role == ColumnRole::clock ? (v.pulse ? level_pulse : level_low)
                       : level == 1                ? level_high
                       : level == 0                ? level_low
                                                   : level_unknown);
    }
    table.add_vector(levels.data(), 0, 0);
  }
  return table;
}

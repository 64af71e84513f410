#include "sim/vector_fields.h"

namespace {

char field_char(ColumnRole role, uint8_t level) {
  if (level == level_pulse) return 'C';
  if (role == ColumnRole::output) return level_char(level);
  return level == level_high ? '1' : level == level_low ? '0' : 'X';
}

// A V field's character as a table level; N (not tested) is unknown, as X is.
uint8_t table_level(char c) {
  uint8_t level = value_level(c);
  return level == level_none ? uint8_t{level_unknown} : level;
}

ColumnRole pin_role(const DeviceProfile& device, int pin) {
  if (is_output_pin(device, pin)) return ColumnRole::output;
  return owns_input_column(device, pin) ? ColumnRole::input : ColumnRole::other;
}

}  // namespace

std::vector<std::string> vector_field_pins(const DeviceProfile& device, const FunctionTable& table) {
  std::string idle(static_cast<size_t>(device.pin_count), 'X');
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!owns_input_column(device, pin)) idle[static_cast<size_t>(pin - 1)] = 'N';
  }
  std::vector<std::string> vectors;
  for (int v = 0; v < table.vector_count(); ++v) {
    std::string pins = idle;
    for (size_t c = 0; c < table.columns.size(); ++c) {
      const TableColumn& column = table.columns[c];
      if (column.role == ColumnRole::other) continue;
      pins[static_cast<size_t>(column.pin - 1)] = field_char(column.role, table.level(v, c));
    }
    vectors.push_back(std::move(pins));
  }
  return vectors;
}

FunctionTable table_from_vector_fields(const DeviceProfile& device, const std::vector<VectorField>& fields,
                                       const std::vector<std::string>& names) {
  FunctionTable table;
  table.present = true;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    bool named = false;
    bool pulsed = false;
    for (const VectorField& f : fields) {
      char c = f.pins[static_cast<size_t>(pin - 1)];
      named = named || (c != 'X' && c != 'N');
      pulsed = pulsed || c == 'C';
    }
    if (!named) continue;
    ColumnRole role = pin_role(device, pin);
    if (pulsed && role == ColumnRole::other && table.clock_column < 0) {
      role = ColumnRole::clock;
      table.clock_column = static_cast<int>(table.columns.size());
    }
    table.columns.push_back({pin, role, fields.empty() ? 0 : fields[0].line, 0, names[static_cast<size_t>(pin)]});
  }
  for (const VectorField& f : fields) {
    int line = f.line;
    uint32_t start = static_cast<uint32_t>(f.start);
    std::vector<uint8_t> levels;
    for (const TableColumn& column : table.columns) {
      char c = f.pins[static_cast<size_t>(column.pin - 1)];
      uint8_t level = table_level(c);
      bool driven_output = column.role == ColumnRole::output && (c == '0' || c == '1' || c == 'C');
      bool expected_input = column.role != ColumnRole::output && (c == 'H' || c == 'L');
      bool stray_pulse = c == 'C' && column.role != ColumnRole::clock && column.role != ColumnRole::output;
      if (driven_output || expected_input) {
        table.faults.push_back({TableFaultKind::bad_value, line, 0, start, column.name + "=" + c});
      } else if (stray_pulse) {
        TableFaultKind kind = column.role == ColumnRole::input ? TableFaultKind::clock_on_input : TableFaultKind::two_clocks;
        table.faults.push_back({kind, line, 0, start, column.name});
      }
      levels.push_back(level);
    }
    table.add_vector(levels.data(), line, start);
  }
  return table;
}

/*
 * Converts a function table to strings of one character per pin, and such strings back to a table.
 * Writing starts from an idle string and overwrites the pins that have columns. Reading goes over
 * the fields twice: first to decide which pins become columns and which one is the clock, then to
 * turn each field into a vector, with a fault recorded for each value that its column does not
 * take. A faulty value still gives a level, so the vectors keep one level per column.
 */
#include "sim/vector_fields.h"

namespace {

char field_char(ColumnRole role, uint8_t level) {
  // Tested before the role, so a pulse is written as C whatever the column.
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

FieldPinKind field_pin_kind(ColumnRole role) {
  switch (role) {
    case ColumnRole::input: return FieldPinKind::input;
    case ColumnRole::output: return FieldPinKind::output;
    case ColumnRole::clock: return FieldPinKind::clock;
    case ColumnRole::other: break;
  }
  return FieldPinKind::other;
}

// Whether a pin of `kind` takes value `c` in a V field (X, unknown, on any pin
// but one without an input column, which is N).
bool takes(FieldPinKind kind, char c) {
  switch (kind) {
    case FieldPinKind::input: return c == '0' || c == '1' || c == 'X';
    case FieldPinKind::output: return c == 'H' || c == 'L' || c == 'X';
    case FieldPinKind::clock: return c == 'C' || c == '0' || c == '1' || c == 'X' || c == 'N';
    case FieldPinKind::other: return c == 'N' || c == 'X';
  }
  return false;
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
      // Skipped, so that the pin keeps its idle N or X.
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
    ColumnRole role = pin_role(device, pin);
    for (const VectorField& f : fields) {
      // Pins count from 1 and characters from 0; `pins` must hold at least pin_count characters.
      char c = f.pins[static_cast<size_t>(pin - 1)];
      // A value that the pin does not take (N on an input) makes it a column, to be refused there.
      named = named || (c != 'X' && c != 'N') || (c == 'N' && !takes(field_pin_kind(role), c));
      pulsed = pulsed || c == 'C';
    }
    if (!named) continue;
    // The first pin with a C that is no output and owns no input column becomes the clock; a later
    // one stays `other`. With a C on two such pins, 1 and 13, pin 1 is the clock and pin 13 gets
    // the two_clocks fault below.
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
      FieldPinKind pin_kind = field_pin_kind(column.role);
      // A C on an output is left out here, so it is reported as field_value_bad and not as a clock
      // fault.
      bool stray_pulse = c == 'C' && column.role != ColumnRole::clock && column.role != ColumnRole::output;
      if (!stray_pulse && !takes(pin_kind, c)) {
        table.faults.push_back(
            {TableFaultKind::field_value_bad, line, 0, start, column.name, static_cast<int>(pin_kind), c, column.pin});
      } else if (stray_pulse) {
        // A column that is still `other` and holds a C means that a lower pin has already become
        // the clock.
        TableFaultKind kind =
            column.role == ColumnRole::input ? TableFaultKind::clock_on_input : TableFaultKind::two_clocks;
        table.faults.push_back({kind, line, 0, start, column.name});
      }
      // Pushed after a fault too, since `levels` must line up with the columns.
      levels.push_back(level);
    }
    table.add_vector(levels.data(), line, start);
  }
  return table;
}

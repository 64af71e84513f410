#include "cli/table_check.h"

#include "cli/diagnostics.h"
#include "reports/pin_names.h"
#include "sim/vector_fields.h"

namespace {

// A design with its table, or a table file, of some hundred thousand vectors
// is a few megabytes; far beyond that is no such file.
constexpr size_t largest_table_file = size_t{256} << 20;

std::string located(const TableCheck& check, int line, int column, const char* severity, const std::string& message,
                    uint32_t start) {
  std::string text = check.path + ":" + std::to_string(line);
  if (column > 0) text += ":" + std::to_string(column);
  text += std::string(": ") + severity + ": " + shown_message(message) + "\n";
  std::string_view written = line_at(check.text, start);
  text += "    " + shown_message(written) + "\n";
  if (column > 0) {
    // The caret under the column, TABs kept so that it lines up; an escaped
    // control character before it takes the four places it is shown in.
    std::string caret = "    ";
    for (int i = 0; i < column - 1 && i < static_cast<int>(written.size()); ++i) {
      unsigned char c = static_cast<unsigned char>(written[static_cast<size_t>(i)]);
      caret += c == '\t' ? "\t" : std::string(shown_message(std::string_view(written.data() + i, 1)).size(), ' ');
    }
    text += caret + "^\n";
  }
  return text;
}

std::string fault_message(const TableFault& f) {
  switch (f.kind) {
    case TableFaultKind::no_pin:
      return "'" + f.text + "' is no name of the pin list (write a pin's name as the pin list writes it, with its '/')";
    case TableFaultKind::pin_repeated: return "'" + f.text + "' names a pin that the table lists already";
    case TableFaultKind::no_names: return "the function table has no line of pin names";
    case TableFaultKind::value_count:
      return "vector has " + std::to_string(f.found) + (f.found == 1 ? " value" : " values") + " for " +
             std::to_string(f.expected) + (f.expected == 1 ? " pin" : " pins");
    case TableFaultKind::bad_value: return "'" + f.text + "' is no value: use L or 0, H or 1, X, or C for the clock";
    case TableFaultKind::clock_not_here:
      return "C in the column of " + f.text + ": only the clock column, of a pin that owns no input column, holds C";
    case TableFaultKind::two_clocks:
      return "C in the column of " + f.text + ": another column already holds C, and the table has one clock";
    case TableFaultKind::clock_on_input:
      return "C in the column of " + f.text +
             ": the clock must be a pin that owns no input column (this one feeds product terms)";
  }
  return "";
}



}  // namespace

TableLoad load_table(const std::string& program, const std::string& design, const std::string& vectors,
                     const DeviceProfile& device, const PinTable& pins, TableCheck& check, std::string& messages) {
  bool own_file = !vectors.empty();
  check.path = own_file ? vectors : design;
  std::string error;
  if (!read_whole_file(check.path, largest_table_file, check.file, error)) {
    messages += program + ": error: cannot read " + check.path + ": " + error + "\n";
    return TableLoad::unreadable;
  }
  check.text = check.file.text();
  check.table = own_file ? read_table_file(check.text, device, pins) : read_design_table(check.text, device, pins);
  if (!check.table.present) {
    messages += program + ": error: " + design + " has no FUNCTION TABLE; give the vectors with --vectors FILE\n";
    return TableLoad::faulty;
  }
  messages += table_fault_diagnostics(check);
  return check.table.faults.empty() ? TableLoad::loaded : TableLoad::faulty;
}

TableLoad load_file_vectors(const std::string& path, std::string_view bytes, const DeviceProfile& device,
                            const PinTable* names, TableCheck& check, std::string& messages) {
  check.path = path;
  check.text = bytes;
  VectorFieldsRead read = read_test_vectors(check.text, device.pin_count);
  if (!read.ok) {
    messages += path + ":" + std::to_string(read.error_line) + ": error: " + read.error + "\n";
    return TableLoad::faulty;
  }
  std::vector<std::string> pin_names(static_cast<size_t>(device.pin_count) + 1);
  for (int pin = 1; pin <= device.pin_count; ++pin) pin_names[static_cast<size_t>(pin)] = listed_name(names, pin);
  check.table = table_from_vector_fields(device, read.vectors, pin_names);
  messages += table_fault_diagnostics(check);
  return check.table.faults.empty() ? TableLoad::loaded : TableLoad::faulty;
}

void design_set_kinds(const DeviceProfile& device, const FuseMap& design, bool (&combinatorial)[max_output_sets + 1]) {
  for (int set = 0; set <= max_output_sets; ++set) combinatorial[set] = set <= device.output_set_count && design.output_sets[set].bypass;
}

bool file_set_kinds(const JedecContents& file, const FuseMap* design, bool (&combinatorial)[max_output_sets + 1]) {
  if (file.holds_bypass_cells) {
    design_set_kinds(*file.device, file.fuses, combinatorial);
    return true;
  }
  if (!design) return false;
  design_set_kinds(*file.device, *design, combinatorial);
  return true;
}

void run_table_check(const DeviceProfile& device, const FuseMap& fuses, const bool (&combinatorial)[max_output_sets + 1],
                     TableCheck& check) {
  build_sim_model(device, fuses, combinatorial, *check.model);
  check.run = run_table(*check.model, check.table);
  check.warnings = check_table(*check.model, check.table);
}

std::string table_fault_diagnostics(const TableCheck& check) {
  std::string text;
  for (const TableFault& f : check.table.faults) text += located(check, f.line, f.column, "error", fault_message(f), f.start);
  return text;
}

std::string mismatch_diagnostics(const TableCheck& check) {
  std::string text;
  const FunctionTable& table = check.table;
  for (const TableMismatch& m : check.run.mismatches) {
    const TableColumn& column = table.columns[static_cast<size_t>(m.column)];
    Level taken = taken_level(check.run.taken[static_cast<size_t>(m.vector)], check.model->output_index[column.pin]);
    char expected = level_char(table.level(m.vector, static_cast<size_t>(m.column)));
    std::string what = column.name + (taken == level_unknown ? std::string(" is unknown (X)")
                                                            : std::string(" is ") + level_char(taken));
    text += located(check, table.lines[static_cast<size_t>(m.vector)], 0, "error",
                    "vector " + std::to_string(m.vector + 1) + ": " + what + ", expected " + expected,
                    table.starts[static_cast<size_t>(m.vector)]);
  }
  return text;
}

std::string table_warning_diagnostics(const TableCheck& check, const PinTable& pins, bool as_errors) {
  std::string text;
  const char* severity = as_errors ? "error" : "warning";
  for (const TableWarning& w : check.warnings) {
    std::string message = "the design has registered outputs and no column of the table holds C: they stay unknown (X)";
    if (w.kind != TableWarningKind::no_clock) {
      bool one = w.pins.size() == 1;
      std::string listed;
      for (size_t i = 0; i < w.pins.size(); ++i) {
        if (i != 0) listed += ", ";
        listed += listed_name(&pins, w.pins[i]) + " (pin " + std::to_string(w.pins[i]) + ")";
      }
      if (w.kind == TableWarningKind::output_unchecked) {
        message = (one ? "no vector checks output " : "no vector checks the outputs ") + listed;
      } else {
        message = listed + (one ? " is an output pin that no product term drives: its column holds the level it is "
                                  "expected to show, not a level driven into it"
                                : " are output pins that no product term drives: their columns hold the levels they "
                                  "are expected to show, not levels driven into them");
      }
    }
    text += located(check, w.line, 0, severity, message, check.table.names_start);
  }
  return text;
}

#include "proofs/difference_table.h"

#include <memory>

#include "reports/pin_names.h"
#include "sim/table_run.h"
#include "sim/test_generation.h"

namespace {

std::string output_title(const PinTable* names, int pin) {
  return listed_name(names, pin) + " (pin " + std::to_string(pin) + ")";
}

// "A H, B L, Q0 L": the levels that show a difference, in pin order.
std::string levels_text(const PinTable* names, const OutputDifference& d) {
  std::string text;
  for (size_t pin = 1; pin < d.levels.size(); ++pin) {
    if (d.levels[pin] < 0) continue;
    if (!text.empty()) text += ", ";
    text += listed_name(names, static_cast<int>(pin)) + (d.levels[pin] != 0 ? " H" : " L");
  }
  return text.empty() ? "whatever the levels" : "with " + text;
}

std::string comment_line(const PinTable* names, const OutputDifference& d, const std::string& first,
                         const std::string& second) {
  std::string line = "; " + output_title(names, d.pin) + ": ";
  bool registered = d.role == OutputRole::registered;
  if (d.roles_differ) {
    return line + (registered ? "registered" : "combinatorial") + " in " + first + ", " +
           (registered ? "combinatorial" : "registered") + " in " + second + "\n";
  }
  line += std::string(registered ? "registered: loads " : "combinatorial: ") + level_char(d.first) + " in " + first +
          ", " + level_char(d.second) + " in " + second + ", " + levels_text(names, d);
  if (d.reads_registers) line += " (registers' levels: no table from power-up is given)";
  return line + "\n";
}

// A difference that one vector shows: a combinatorial output, known in the
// first map, whose levels are all inputs' that the table can name.
bool one_vector_shows(const DeviceProfile& device, const PinTable& pins, const OutputDifference& d) {
  if (d.roles_differ || d.role != OutputRole::combinatorial || d.reads_registers || d.first == level_unknown) {
    return false;
  }
  if (!pin_has_own_name(device, pins, d.pin)) return false;
  for (size_t pin = 1; pin < d.levels.size(); ++pin) {
    if (d.levels[pin] >= 0 && !pin_has_own_name(device, pins, static_cast<int>(pin))) return false;
  }
  return true;
}

// The table: the inputs read, then the outputs; a vector per difference,
// which drives its levels and checks its own output.
std::string table_text(const PinTable* names, const std::vector<const OutputDifference*>& shown, size_t pins) {
  std::vector<bool> input(pins, false);
  for (const OutputDifference* d : shown) {
    for (size_t pin = 1; pin < pins; ++pin) input[pin] = input[pin] || d->levels[pin] >= 0;
  }
  std::vector<int> columns;
  for (size_t pin = 1; pin < pins; ++pin) {
    if (input[pin]) columns.push_back(static_cast<int>(pin));
  }
  for (const OutputDifference* d : shown) columns.push_back(d->pin);
  std::vector<std::string> heads;
  size_t width = 0;
  for (int pin : columns) {
    heads.push_back(listed_name(names, pin));
    width += heads.back().size() + 1;
  }
  std::string text = "FUNCTION TABLE\n";
  for (const std::string& head : heads) text += head + " ";
  text.back() = '\n';
  text += std::string(width - 1, '-') + "\n";
  for (const OutputDifference* d : shown) {
    std::string line;
    for (size_t c = 0; c < columns.size(); ++c) {
      int pin = columns[c];
      char value = 'X';
      if (pin == d->pin) value = level_char(d->first);
      else if (c < columns.size() - shown.size() && d->levels[static_cast<size_t>(pin)] >= 0) value = d->levels[static_cast<size_t>(pin)] != 0 ? 'H' : 'L';
      std::string cell(1, value);
      cell.resize(heads[c].size() + 1, ' ');
      line += cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

// Whether the table passes on the first map and fails on the second.
bool table_tells_apart(const DeviceProfile& device, const FuseMapSide& first, const FuseMapSide& second,
                       const PinTable& pins, const std::string& table) {
  FunctionTable read = read_table_file(table, device, pins);
  if (!read.faults.empty()) return false;
  auto model = std::make_unique<SimModel>();
  build_sim_model(device, *first.map, first.kinds, *model);
  if (!run_table(*model, read).mismatches.empty()) return false;
  build_sim_model(device, *second.map, second.kinds, *model);
  return !run_table(*model, read).mismatches.empty();
}

}  // namespace

DifferenceReport difference_report(const DeviceProfile& device, const FuseMapSide& first, const FuseMapSide& second,
                                   const std::vector<OutputDifference>& differences, const PinTable* names,
                                   const std::string& first_name, const std::string& second_name) {
  PinTable numbered = numbered_pin_table(device);
  const PinTable& pins = names ? *names : numbered;
  DifferenceReport report;
  report.text = "; " + first_name + " and " + second_name + " differ in " + std::to_string(differences.size()) +
                " of " + std::to_string(device.output_count) + " outputs:\n";
  std::vector<const OutputDifference*> shown;
  for (const OutputDifference& d : differences) {
    report.text += comment_line(names, d, first_name, second_name);
    if (one_vector_shows(device, pins, d)) shown.push_back(&d);
  }
  if (shown.empty()) return report;
  std::string table = table_text(names, shown, static_cast<size_t>(device.pin_count) + 1);
  if (!table_tells_apart(device, first, second, pins, table)) {
    report.text += "; (no table: the vectors found do not pass on " + first_name + " and fail on " + second_name + ")\n";
    return report;
  }
  report.text += "; a table that passes on " + first_name + " and fails on " + second_name + ":\n" + table;
  report.table_vectors = static_cast<int>(shown.size());
  return report;
}

#include "cli/table_check.h"

#include "cli/diagnostics.h"
#include "cli/text_check.h"
#include "cli/wording.h"
#include "reports/pin_names.h"
#include "sim/vector_fields.h"

namespace {

// A design with its table, or a table file, of some hundred thousand vectors
// is a few megabytes; far beyond that is no such file.
constexpr size_t largest_table_file = size_t{256} << 20;

// A diagnostic at a line of the table's file, which begins at offset `start`;
// the line shown is cut a little after the place marked (a file of one huge
// line must not give a message as large).
Diagnostic at_line(const TableCheck& check, DiagnosticKind kind, DiagnosticSeverity severity, int line, int column,
                   int length, uint32_t start) {
  constexpr int shown_beyond = 512;
  std::string_view text = line_at(check.text, start);
  int marked = std::min(length, 80);
  text = text.substr(0, static_cast<size_t>(column + marked + shown_beyond));
  return {kind, severity, check.path, line, column, marked, {}, std::string(text)};
}

// What a fault marks from its column: the name or value it is about.
int marked_length(const TableFault& f) {
  bool about_text =
      f.kind == TableFaultKind::no_pin || f.kind == TableFaultKind::pin_repeated || f.kind == TableFaultKind::bad_value;
  return about_text && f.column > 0 ? static_cast<int>(f.text.size()) : 0;
}

}  // namespace

TableLoad load_table(const std::string& design, const std::string& vectors, const DeviceProfile& device,
                     const PinTable& pins, TableCheck& check, Diagnostics& found) {
  bool own_file = !vectors.empty();
  check.path = own_file ? vectors : design;
  if (!read_whole_file(check.path, largest_table_file, check.file, found)) return TableLoad::unreadable;
  check.text = check.file.text();
  check.table = own_file ? read_table_file(check.text, device, pins) : read_design_table(check.text, device, pins);
  // A table file that is no text (a binary, a file of NULs) gets one error, not one per line. The
  // byte by byte search runs only where the reading passed a byte that may be none: it cost
  // many times what the reading does.
  bool search = own_file && !check.table.all_text_read;
  if (std::optional<NotText> at = search ? find_non_text_in(check.text) : std::nullopt) {
    found.push_back({.kind = DiagnosticKind::design_not_text,
                     .file = check.path,
                     .line = at->line,
                     .column = at->column,
                     .length = 1,
                     .facts = {.text = not_text_message(*at, "a table file")},
                     .source = at->line_bytes});
    return TableLoad::faulty;
  }
  if (!check.table.present) {
    found.push_back({.kind = DiagnosticKind::table_missing, .facts = {.text = design}});
    return TableLoad::faulty;
  }
  Diagnostics faults = table_fault_diagnostics(check);
  found.insert(found.end(), faults.begin(), faults.end());
  if (!check.table.faults.empty()) return TableLoad::faulty;
  // A table that passes without a vector would vouch for a design it never ran.
  if (check.table.vector_count() == 0) {
    const FunctionTable& table = check.table;
    found.push_back(table.names_line == 0 ? Diagnostic{.kind = DiagnosticKind::table_no_vectors, .file = check.path}
                                          : at_line(check, DiagnosticKind::table_no_vectors, DiagnosticSeverity::error,
                                                    table.names_line, 0, 0, table.names_start));
    return TableLoad::faulty;
  }
  return TableLoad::loaded;
}

TableLoad load_file_vectors(const std::string& path, std::string_view bytes, const DeviceProfile& device,
                            const PinTable* names, TableCheck& check, Diagnostics& found) {
  check.path = path;
  check.text = bytes;
  VectorFieldsRead read = read_test_vectors(check.text, device.pin_count);
  if (!read.ok) {
    found.push_back({.kind = DiagnosticKind::vector_field_error,
                     .file = path,
                     .line = read.error.line,
                     .facts = {.found = read.error}});
    return TableLoad::faulty;
  }
  check.table = table_from_vector_fields(device, read.vectors, listed_names(device, names));
  Diagnostics faults = table_fault_diagnostics(check);
  found.insert(found.end(), faults.begin(), faults.end());
  return check.table.faults.empty() ? TableLoad::loaded : TableLoad::faulty;
}

bool file_set_kinds(const JedecContents& file, const FuseMap* design, SetKinds& kinds) {
  if (file.set_kinds_known) {
    kinds = bypass_set_kinds(*file.device, file.fuses);
    return true;
  }
  if (!design) return false;
  kinds = bypass_set_kinds(*file.device, *design);
  return true;
}

void run_table_check(const DeviceProfile& device, const FuseMap& fuses, SetKinds kinds, TableCheck& check) {
  build_sim_model(device, fuses, kinds, *check.model);
  check.run = run_table(*check.model, check.table);
  check.warnings = check_table(*check.model, check.table);
}

Diagnostics table_fault_diagnostics(const TableCheck& check) {
  Diagnostics found;
  for (const TableFault& f : check.table.faults) {
    Diagnostic d = at_line(check, DiagnosticKind::table_fault, DiagnosticSeverity::error, f.line, f.column,
                           marked_length(f), f.start);
    d.facts.found = f;
    found.push_back(std::move(d));
  }
  return found;
}

Diagnostics mismatch_diagnostics(const TableCheck& check) {
  Diagnostics found;
  const FunctionTable& table = check.table;
  // One diagnostic per failing vector, naming every output it failed on: a
  // table that fails throughout says so once a line, not once an output.
  for (const TableMismatch& m : check.run.mismatches) {
    const TableColumn& column = table.columns[static_cast<size_t>(m.column)];
    Level taken = taken_level(*check.model, check.run, m.vector, column.pin);
    if (found.empty() || found.back().facts.numbers[0] != m.vector + 1) {
      found.push_back(at_line(check, DiagnosticKind::table_mismatch, DiagnosticSeverity::error,
                              table.lines[static_cast<size_t>(m.vector)], 0, 0,
                              table.starts[static_cast<size_t>(m.vector)]));
      found.back().facts.numbers = {m.vector + 1};
    }
    DiagnosticFacts& facts = found.back().facts;
    facts.names.push_back(column.name);
    facts.numbers.push_back(taken);
    facts.numbers.push_back(table.level(m.vector, static_cast<size_t>(m.column)));
  }
  return found;
}

Diagnostics table_warning_diagnostics(const TableCheck& check, const PinTable& pins, bool as_errors) {
  Diagnostics found;
  DiagnosticSeverity severity = as_errors ? DiagnosticSeverity::error : DiagnosticSeverity::warning;
  for (const TableWarning& w : check.warnings) {
    DiagnosticKind kind = w.kind == TableWarningKind::no_clock           ? DiagnosticKind::table_no_clock
                          : w.kind == TableWarningKind::output_unchecked ? DiagnosticKind::table_output_unchecked
                                                                         : DiagnosticKind::table_output_undriven;
    Diagnostic d = at_line(check, kind, severity, w.line, 0, 0, check.table.names_start);
    for (int pin : w.pins) d.facts.names.push_back(listed_name(&pins, pin) + " (pin " + std::to_string(pin) + ")");
    found.push_back(std::move(d));
  }
  return found;
}

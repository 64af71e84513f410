/*
 * Compiles the two example designs and checks function tables against them. The designs are
 * shared, unchanged, by later calls. One check runs a table on a design's fuse map and tests that
 * the results fit the table; the other writes the table as V fields into a JEDEC file, reads it
 * back and compares. Each returns the first problem as a line of text.
 */
#include "fuzz/example_tables.h"

#include <cstdio>
#include <cstdlib>

#include "cli/path_compile.h"
#include "jedec/standard_jedec.h"
#include "jedec/test_vectors.h"
#include "reports/pin_names.h"
#include "sim/vector_fields.h"

namespace {

// Ends the process when the example does not compile, so the steps after the check can rely on its
// device and fuses.
ExampleDesign compile_example(const char* name) {
  ExampleDesign example;
  std::string path = std::string(ZEDRAX_SOURCE_DIR) + "/examples/" + name;
  auto streams = std::make_unique<Streams>();
  setup_discarding_streams(*streams);
  PathCompile compile = compile_design_path(path, nullptr, *streams, *example.run);
  if (compile.status != PathCompileStatus::compiled) {
    std::fprintf(stderr, "%s does not compile\n", path.c_str());
    std::abort();
  }
  example.device = compile.device;
  example.standard = standard_jedec(*example.device, example.run->header, example.run->fuses, "zedrax fuzz");
  // One slot more than there are pins, so that a pin number is the index; slot 0 stays empty.
  example.names.resize(static_cast<size_t>(example.device->pin_count) + 1);
  for (int pin = 1; pin <= example.device->pin_count; ++pin) {
    example.names[static_cast<size_t>(pin)] = listed_name(&example.run->pins, pin);
  }
  return example;
}

const TableColumn* column_of(const FunctionTable& table, int pin) {
  for (const TableColumn& column : table.columns) {
    if (column.pin == pin) return &column;
  }
  return nullptr;
}

}  // namespace

const ExampleDesign& example_design(bool wide) {
  // The first call compiles both designs, whichever is asked for; the references returned stay
  // valid until the process exits.
  static const ExampleDesign forty = compile_example("DEMO.PLD");
  static const ExampleDesign eighty_four = compile_example("DEMO84.PLD");
  return wide ? eighty_four : forty;
}

std::string run_on_example(const ExampleDesign& example, const FunctionTable& table) {
  TableCheck check;
  check.table = table;
  run_table_check(*example.device, example.run->fuses, bypass_set_kinds(*example.device, example.run->fuses), check);
  if (check.run.taken.size() != table.lines.size()) return "the run has not one result per vector\n";
  for (const TableMismatch& m : check.run.mismatches) {
    // Both bounds must hold before the role check below, which indexes the columns with m.column.
    if (m.vector < 0 || m.vector >= table.vector_count() || m.column < 0 ||
        static_cast<size_t>(m.column) >= table.columns.size()) {
      return "a mismatch names no vector or column of the table\n";
    }
    if (table.columns[static_cast<size_t>(m.column)].role != ColumnRole::output) {
      return "a mismatch in a column that is no output\n";
    }
  }
  return "";
}

std::string vector_field_round_trip(const ExampleDesign& example, const FunctionTable& table) {
  const DeviceProfile& device = *example.device;
  std::vector<std::string> pins = vector_field_pins(device, table);
  std::string file = with_test_vectors(example.standard, pins);
  VectorFieldsRead read = read_test_vectors(file, device.pin_count);
  if (!read.ok) return "the V fields written of a table are refused at line " + std::to_string(read.error.line) + "\n";
  if (read.vectors.size() != pins.size()) return "the V fields written of a table read back as another count\n";
  for (size_t v = 0; v < pins.size(); ++v) {
    if (read.vectors[v].pins != pins[v]) return "V field " + std::to_string(v + 1) + " reads back otherwise\n";
  }
  FunctionTable back = table_from_vector_fields(device, read.vectors, example.names);
  if (!back.faults.empty()) return "the V fields written of a table read back with faults\n";
  if (back.vector_count() != table.vector_count()) return "the table read back has another vector count\n";
  // A column of a pin that feeds nothing is left out of the fields, and so is
  // one whose every value is X; every other comes back as it was.
  for (size_t c = 0; c < table.columns.size(); ++c) {
    const TableColumn& column = table.columns[c];
    const TableColumn* again = column_of(back, column.pin);
    bool all_x = true;
    // Without vectors this stays true and no value is compared; the callers skip the round trip
    // for such tables.
    for (int v = 0; v < table.vector_count(); ++v) all_x = all_x && table.level(v, c) == level_unknown;
    if (column.role == ColumnRole::other || all_x) {
      // A column of role other must be absent. An all-X column may be absent or present, and if
      // present its role and values are checked like the rest.
      if (again != nullptr && column.role == ColumnRole::other) return column.name + " feeds nothing, yet comes back\n";
      if (again == nullptr) continue;
    }
    if (again == nullptr) return "the column of " + column.name + " does not come back\n";
    if (again->role != column.role) return "the column of " + column.name + " comes back in another role\n";
    // The index in the table read back can differ from c: with columns for pins 5 and 2, in that
    // order, pin 5 has c = 0 but b = 1 when the columns come back in pin order.
    size_t b = static_cast<size_t>(again - back.columns.data());
    for (int v = 0; v < table.vector_count(); ++v) {
      if (back.level(v, b) != table.level(v, c)) {
        return "vector " + std::to_string(v + 1) + " of " + column.name + " comes back as another value\n";
      }
    }
  }
  // The loop looks up only pins of `table`, so a surplus column shows by the count alone.
  if (back.columns.size() > table.columns.size()) return "the table read back has more columns\n";
  return "";
}

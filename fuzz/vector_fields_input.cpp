/*
 * Reads fuzz bytes as a JEDEC file's V fields, checks them, turns them into a function table and
 * checks that too. Files the reader refuses are no finding. A table without faults then goes
 * through the same run and round trip as one read from text, so both kinds of input meet the same
 * final checks.
 */
#include "fuzz/vector_fields_input.h"

#include <string_view>

#include "fuzz/example_tables.h"
#include "jedec/test_vectors.h"
#include "sim/vector_fields.h"

namespace {

std::string fields_hold_together(const VectorFieldsRead& read, std::string_view file, int pin_count) {
  for (size_t v = 0; v < read.vectors.size(); ++v) {
    const VectorField& field = read.vectors[v];
    if (field.pins.size() != static_cast<size_t>(pin_count)) return "a V field of another pin count\n";
    if (field.pins.find_first_not_of("01XCHLN") != std::string::npos) return "a V field holds another character\n";
    if (field.start > file.size() || field.line < 1) return "a V field stands outside the file\n";
    // Equal lines and starts pass here, since several fields may share a line; only a step
    // backwards is a problem.
    if (v > 0 && (field.line < read.vectors[v - 1].line || field.start < read.vectors[v - 1].start)) {
      return "the V fields are out of file order\n";
    }
  }
  return "";
}

std::string table_holds_together(const FunctionTable& table, size_t fields, int pin_count) {
  if (static_cast<size_t>(table.vector_count()) != fields) return "the table has not one vector per field\n";
  for (size_t c = 0; c < table.columns.size(); ++c) {
    int pin = table.columns[c].pin;
    // The strict rise proves order and distinctness together: pins 7, 3 fail, and so do 3, 3.
    if (pin < 1 || pin > pin_count || (c > 0 && pin <= table.columns[c - 1].pin)) {
      return "the columns are not distinct pins in pin order\n";
    }
  }
  return "";
}

}  // namespace

std::string run_vector_fields_input(const uint8_t* data, size_t size) {
  if (size < 1) return "";
  const ExampleDesign& example = example_design((data[0] & 1) != 0);
  int pin_count = example.device->pin_count;
  std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  VectorFieldsRead read = read_test_vectors(file, pin_count);
  if (!read.ok) return "";
  std::string problem = fields_hold_together(read, file, pin_count);
  if (!problem.empty()) return problem;
  // The names are indexed by pin number, and each field has one character per pin, as checked
  // above.
  FunctionTable table = table_from_vector_fields(*example.device, read.vectors, example.names);
  problem = table_holds_together(table, read.vectors.size(), pin_count);
  if (!problem.empty() || !table.faults.empty()) return problem;
  problem = run_on_example(example, table);
  // The round trip needs at least one vector, as a column without values has nothing to compare.
  if (problem.empty() && table.vector_count() > 0) problem = vector_field_round_trip(example, table);
  return problem;
}

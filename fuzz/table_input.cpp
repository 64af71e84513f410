/*
 * Reads fuzz text as a function table and checks the result in stages, each relying on the one
 * before. Places and counts come first, since the value check uses them to index the table and the
 * text. Only a table without faults goes on to the value check, the run on the example design and
 * the V-field round trip. The first problem ends the checks.
 */
#include "fuzz/table_input.h"

#include <string_view>

#include "fuzz/example_tables.h"

namespace {

// The level of a value character, written out plainly for the reader's
// quicker paths to be held against; 0xff for a character that is no value.
uint8_t plain_level(char c) {
  switch (c) {
    case 'L':
    case '0': return level_low;
    case 'H':
    case '1': return level_high;
    case 'X': return level_unknown;
    case 'C': return level_pulse;
    default: return 0xff;
  }
}

std::string places(const FunctionTable& table, std::string_view text) {
  for (const TableFault& f : table.faults) {
    // A fault may stand at the very end of the text, where start equals its size; a vector, below,
    // must start at a character.
    if (f.start > text.size() || f.line < 0 || f.column < 0) return "a fault stands outside the text\n";
  }
  // The loop below indexes both lists with one v, so their counts must agree first.
  if (table.starts.size() != table.lines.size()) return "the vectors' lines and starts differ in count\n";
  if (table.codes.size() != table.lines.size() * table.code_words()) return "the codes are not one row per vector\n";
  for (size_t v = 0; v < table.starts.size(); ++v) {
    if (table.starts[v] >= text.size()) return "a vector starts outside the text\n";
    if (table.lines[v] <= table.names_line) return "a vector stands before the names\n";
    // Both comparisons are strict, so two vectors cannot share a line or a start.
    if (v > 0 && (table.lines[v] <= table.lines[v - 1] || table.starts[v] <= table.starts[v - 1])) {
      return "the vectors are out of file order\n";
    }
  }
  return "";
}

// In a table without faults every vector holds one value per column, and each
// level is that of the value's character.
std::string values(const FunctionTable& table, std::string_view text) {
  for (int v = 0; v < table.vector_count(); ++v) {
    std::vector<uint32_t> offsets = value_offsets(text, table.starts[static_cast<size_t>(v)]);
    if (offsets.size() != table.columns.size()) return "vector " + std::to_string(v + 1) + " has another value count\n";
    for (size_t c = 0; c < offsets.size(); ++c) {
      // An offset past the end yields 0xff instead of reading outside the text.
      uint8_t level = offsets[c] < text.size() ? plain_level(text[offsets[c]]) : 0xff;
      if (level != table.level(v, c)) {
        return "vector " + std::to_string(v + 1) + ", column " + std::to_string(c + 1) + ": another level\n";
      }
      if (level == level_pulse && static_cast<int>(c) != table.clock_column) return "a C outside the clock column\n";
    }
  }
  return "";
}

}  // namespace

std::string run_table_input(const uint8_t* data, size_t size) {
  if (size < 1) return "";
  const ExampleDesign& example = example_design((data[0] & 1) != 0);
  // The two low bits are independent: a first byte of 3 picks the 84-pin device and a table file,
  // 2 the 40-pin device and a table file.
  bool own_file = (data[0] & 2) != 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  FunctionTable table = own_file ? read_table_file(text, *example.device, example.run->pins)
                                 : read_design_table(text, *example.device, example.run->pins);
  if (!table.present) return table.faults.empty() && table.lines.empty() ? "" : "no table, yet faults or vectors\n";
  std::string problem = places(table, text);
  // A faulty table is a proper result for bad text, so it ends here with only its places checked.
  if (!problem.empty() || !table.faults.empty()) return problem;
  problem = values(table, text);
  if (problem.empty()) problem = run_on_example(example, table);
  if (problem.empty() && table.vector_count() > 0) problem = vector_field_round_trip(example, table);
  return problem;
}

/*
 * Renders function tables as text: a view of a run, the source text with its unknown outputs
 * filled in, and a table written from scratch. The first two look levels up by vector index and
 * pin, so the run must come from the same table and model. Columns line up because each cell is
 * padded from the offset where it began, and trailing blanks are cut before the line ends.
 */
#include "sim/table_print.h"

#include <algorithm>

namespace {

// Text already at or past `width` is left uncut, with no space added.
void pad_to(std::string& out, size_t from, size_t width) {
  if (out.size() - from < width) out.append(width - (out.size() - from), ' ');
}

}  // namespace

std::string table_view(const SimModel& model, const FunctionTable& table, const TableRun& run, bool only_mismatches) {
  size_t columns = table.columns.size();
  std::vector<size_t> widths;
  // At least two characters, so that a level and its "!" fit under a one-letter name.
  for (const TableColumn& c : table.columns) widths.push_back(std::max<size_t>(c.name.size(), 2));
  std::string out;
  size_t mark = out.size();
  out += "VECTOR LINE";
  pad_to(out, mark, 13);
  for (size_t c = 0; c < columns; ++c) {
    mark = out.size();
    out += table.columns[c].name;
    pad_to(out, mark, widths[c] + 1);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
  size_t next_mismatch = 0;
  for (int v = 0; v < table.vector_count(); ++v) {
    // Mismatches are sorted by vector, so one cursor serves the whole table; [first_mismatch,
    // next_mismatch) are this vector's. The cursor moves before the row can be skipped, or later
    // rows would lose their marks.
    size_t first_mismatch = next_mismatch;
    while (next_mismatch < run.mismatches.size() && run.mismatches[next_mismatch].vector == v) ++next_mismatch;
    if (only_mismatches && first_mismatch == next_mismatch) continue;
    size_t line_start = out.size();
    out += std::to_string(v + 1);
    // "VECTOR " is 7 characters, which puts the file line under LINE.
    pad_to(out, line_start, 7);
    out += std::to_string(table.lines[static_cast<size_t>(v)]);
    pad_to(out, line_start, 13);
    size_t m = first_mismatch;
    for (size_t c = 0; c < columns; ++c) {
      mark = out.size();
      const TableColumn& column = table.columns[c];
      if (column.role == ColumnRole::output) {
        out += level_char(taken_level(model, run, v, column.pin));
        // Mismatches within a vector follow column order, so comparing with the next one is
        // enough.
        if (m < next_mismatch && run.mismatches[m].column == static_cast<int>(c)) {
          out += '!';
          ++m;
        }
      } else {
        out += level_char(table.level(v, c));
      }
      pad_to(out, mark, widths[c] + 1);
    }
    while (out.size() > line_start && out.back() == ' ') out.pop_back();
    out += '\n';
  }
  return out;
}

std::string filled_table(std::string_view text, const SimModel& model, const FunctionTable& table,
                         const TableRun& run) {
  std::string out(text.substr(table.begin, table.end - table.begin));
  for (int v = 0; v < table.vector_count(); ++v) {
    std::vector<uint32_t> offsets = value_offsets(text, table.starts[static_cast<size_t>(v)]);
    for (size_t c = 0; c < table.columns.size() && c < offsets.size(); ++c) {
      const TableColumn& column = table.columns[c];
      if (column.role != ColumnRole::output || table.level(v, c) != level_unknown) continue;
      // Offsets count from the start of `text`, `out` from table.begin: with begin 100, offset 130
      // is out[30]. One character replaces one, so later offsets stay right.
      out[offsets[c] - table.begin] = level_char(taken_level(model, run, v, column.pin));
    }
  }
  return out;
}

std::string table_text(const FunctionTable& table) {
  std::string out = "FUNCTION TABLE\n";
  std::string names;
  for (const TableColumn& c : table.columns) {
    size_t mark = names.size();
    names += c.name;
    pad_to(names, mark, c.name.size() + 1);
  }
  while (!names.empty() && names.back() == ' ') names.pop_back();
  // The names are trimmed first, so the dashes end with the last name.
  out += names + "\n" + std::string(names.size(), '-') + "\n";
  for (int v = 0; v < table.vector_count(); ++v) {
    std::string line;
    for (size_t c = 0; c < table.columns.size(); ++c) {
      size_t mark = line.size();
      line += level_char(table.level(v, c));
      pad_to(line, mark, table.columns[c].name.size() + 1);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

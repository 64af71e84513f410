#include "cli/written_place.h"

#include <algorithm>

namespace {

// A body line keeps columns 1-79 for its stored form.
constexpr int kept_columns = 79;

bool is_blank_like(char c) { return c == ' ' || c == '\t' || c == '\f'; }

}  // namespace

const std::string& written_line(const WrittenLines& lines, int number) { return lines.line(number); }

int written_column(const std::string& line, int stored_column) {
  int stored = 0;
  bool after_blank = false;
  int columns = std::min(static_cast<int>(line.size()), kept_columns);
  for (int j = 0; j < columns; ++j) {
    bool blank = is_blank_like(line[j]);
    if (blank && after_blank) continue;
    after_blank = blank;
    if (++stored == stored_column) return j + 1;
    if (line[j] == ';') break;
  }
  // Past what the line holds: the closing blank that every stored line ends in.
  return columns + 1 + stored_column - stored - 1;
}

TextPlace written_place(const WrittenLines& lines, const TextPlace& stored) {
  if (stored.line == 0) return {};
  int line = stored.line + header_line_count;
  const std::string& written = written_line(lines, line);
  int first = written_column(written, stored.column);
  int last = written_column(written, stored.column + std::max(stored.length, 1) - 1);
  return TextPlace{line, first, last - first + 1};
}

int stored_length(std::string_view line) {
  int stored = 0;
  bool after_blank = false;
  // Column 80 is always read as a blank, so trailing blanks become the closing one.
  for (int j = 0; j < kept_columns + 1; ++j) {
    char c = j < std::min(static_cast<int>(line.size()), kept_columns) ? line[j] : ' ';
    bool blank = is_blank_like(c);
    if (blank && after_blank) continue;
    after_blank = blank;
    ++stored;
    if (c == ';') return stored + 1;
  }
  return stored == 1 ? 2 : stored;
}

void locate_error(DesignError& error, const WrittenLines& lines) { error.written = written_place(lines, error.stored); }

#include "frontend/symbol_reader.h"

using namespace scan_chars;

// Kept out of line, so that the usual symbol's inline path stays short.
[[gnu::noinline]] bool scan_symbol_by_steps(const DesignText& text, ScanState& scan, NameEntry& entry) {
  ScanCursor& cursor = scan.cursor;
  if (any_mark(scan.flags, symbol_operator_marks)) scan_next(text, scan);
  entry.polarity = !scan.flags.slash;
  if (scan.flags.slash) scan_next(text, scan);
  bool from_text = !cursor.ended;
  uint64_t name = blank_word;
  auto take = [&name](char c) { take_char(name, c); };
  do {
    if (cursor.ended) {
      take(current_char(text, cursor));
    } else {
      // Steps onto plain characters of the same line only move on and clear the marks.
      const char* line = stored_line(text, cursor.line);
      int length = text.line_length[cursor.line];
      int column = cursor.column;
      take(line[column - 1]);
      while (column < length && is_plain(line[column])) take(line[column++]);
      if (column < length && !needs_general_step(line[column])) {  // the usual step, at once
        cursor.column = column + 1;
        scan.flags = marks_of[static_cast<unsigned char>(line[column])];
        scan.combinatorial = true;
        continue;
      }
      if (column != cursor.column) {
        cursor.column = column;
        scan.flags = ScanFlags{};
        scan.combinatorial = true;
      }
    }
    scan_next(text, scan);
  } while (!any_mark(scan.flags, symbol_operator_marks | blank_mark));
  store_word(entry.name, name);
  return from_text;
}

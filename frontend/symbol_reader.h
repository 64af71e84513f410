#pragma once
// Reading one symbol: one operator and one inversion mark skipped, then every
// character taken until a step ends the symbol. The usual symbol is read at
// once, inline, so that the compiler's literal loop and the pin list take it
// without a call; everything else goes step by step, out of line.

#include <cstring>

#include "frontend/scan_chars.h"

// Any symbol, step by step.
bool scan_symbol_by_steps(const DesignText& text, ScanState& scan, NameEntry& entry);

namespace usual_symbol {

using namespace scan_chars;

// The bytes that a symbol of `shown` characters (0..7) keeps of the 8 bytes
// ending at its last one: the top `shown` bytes.
inline constexpr std::array<uint64_t, 8> kept_bytes = [] {
  std::array<uint64_t, 8> kept{};
  for (int shown = 1; shown < 8; ++shown) kept[shown] = ~uint64_t{0} << (8 * (8 - shown));
  return kept;
}();

// The last 8 characters of [first, end) as a symbol's name word: taken with one
// load of the 8 bytes that end there when they lie in the stored text. It is
// the word take_char builds: the last character in the top byte (base/words.h),
// and of a shorter symbol the bytes before its first character made blanks.
inline uint64_t last_eight(const DesignText& text, const char* first, const char* end) {
  if (end - text.chars < 8) {
    uint64_t name = blank_word;
    for (const char* c = first; c < end; ++c) take_char(name, *c);
    return name;
  }
  uint64_t word = load_word(end - 8);
  if (end - first >= 8) return word;
  return blank_word ^ ((word ^ blank_word) & kept_bytes[end - first]);
}

// The step from the character before `next` onto `next`, or over one blank
// there onto the character after it, when the general step is not needed for
// the result: null when it is (the closing blank, which leads to the next line).
inline const char* step_over_blank(const char* next, const char* closing_blank) {
  if (*next != ' ') return next;
  return next == closing_blank ? nullptr : next + 1;
}

// The end of the run of plain characters from `first`, two at a time, so that
// the loop's own step and test are paid once for two characters. It never reads
// past the line: the closing blank ends every run, and end[1] is read only
// after end[0] was plain, so never beyond that blank.
inline const char* plain_run_end(const char* first) {
  const char* end = first;
  while (is_plain(end[0]) && is_plain(end[1])) end += 2;
  return is_plain(end[0]) ? end + 1 : end;
}

// The usual symbol, read at once: a run of plain characters on the same line,
// begun at the cursor's character (no operator or inversion mark before it) or
// after the operator and the inversion mark there (each perhaps followed by a
// blank), and ended by an operator (any but "/") or by a blank (the closing
// blank of the line among them). The steps it stands for set every mark, so the
// result is theirs; the step after the blank is the general one when a colon, a
// comment or the end of the text follows. False (nothing changed) for anything else.
inline bool read(const DesignText& text, ScanState& scan, NameEntry& entry) {
  ScanCursor& cursor = scan.cursor;
  const char* line = stored_line(text, cursor.line);
  int length = text.line_length[cursor.line];
  // The cursor stands on a character before the closing blank (column 1 ..
  // length - 1); the closing blank that every stored line ends in ends every run
  // of plain characters in the line. An ended text leaves the cursor on the
  // closing blank of its last line (or before the first character of an empty
  // text), so it never gets past here.
  if (static_cast<unsigned>(cursor.column - 1) >= static_cast<unsigned>(length - 1)) return false;
  const char* closing_blank = line + length - 1;
  const char* first = line + cursor.column - 1;  // the cursor's character
  uint64_t marks = marks_word(scan.flags);
  bool inverted = false;
  if (marks & symbol_operator_marks) {  // a step onto an operator that scan_symbol skips
    first = step_over_blank(first + 1, closing_blank);
    if (first == nullptr) return false;
    marks = *first == '/' ? slash_mark : 0;
  }
  if (marks & slash_mark) {
    inverted = true;
    first = step_over_blank(first + 1, closing_blank);
    if (first == nullptr) return false;
  }
  const char* end = plain_run_end(first);
  if (end == first) return false;
  char after = *end;
  bool blank = after == ' ';
  if (!blank && !ends_plain_run[static_cast<unsigned char>(after)]) return false;
  uint64_t name = last_eight(text, first, end);
  store_word(entry.name, name);
  entry.polarity = !inverted;
  scan.combinatorial = true;
  if (!blank) {  // the usual step onto the operator
    cursor.column = static_cast<int>(end - line) + 1;
    scan.flags = marks_of[static_cast<unsigned char>(after)];
    return true;
  }
  // The step over the blank: onto the next character, the next line's first
  // after the closing blank, unless the general step is needed for it.
  const char* stop = end + 1;
  bool next_line = end == closing_blank && cursor.line < text.line_count;
  if ((end != closing_blank || next_line) && !needs_general_step(*stop)) {
    if (next_line) ++cursor.line;
    cursor.column = next_line ? 1 : static_cast<int>(stop - line) + 1;
    scan.flags = marks_of[static_cast<unsigned char>(*stop)];
    scan.flags.blank_before = true;
    return true;
  }
  // The general step, from the run's last character.
  cursor.column = static_cast<int>(end - line);
  scan.flags = ScanFlags{};
  scan_next(text, scan);
  return true;
}

}  // namespace usual_symbol

// Skips one operator and one inversion mark, then reads one symbol into `entry`.
// Returns false when the text had ended before the symbol's first character was
// taken (the name is then 8 blanks).
inline bool scan_symbol(const DesignText& text, ScanState& scan, NameEntry& entry) {
  return usual_symbol::read(text, scan, entry) || scan_symbol_by_steps(text, scan, entry);
}

#include "frontend/scanner.h"

#include <array>
#include <cstring>

#include "frontend/scan_chars.h"

using namespace scan_chars;

namespace {

// The step that runs off the last line: the symbol in progress ends at the
// closing blank, the cursor stays on it, and every later step says the same.
void end_of_text(const DesignText& text, ScanState& scan) {
  ScanCursor& cursor = scan.cursor;
  ScanFlags& flags = scan.flags;
  cursor.ended = true;
  if (text.line_count > 0) {
    cursor.line = text.line_count;
    cursor.column = text.line_length[text.line_count];
  }
  flags = ScanFlags{};
  flags.blank_before = true;
}

// The usual step: onto the next character of the same line, when the general
// step is not needed for it. It only sets that character's own mark. False
// (nothing changed) when the general step is needed.
bool usual_step(const DesignText& text, ScanState& scan) {
  ScanCursor& cursor = scan.cursor;
  if (cursor.ended || cursor.column >= text.line_length[cursor.line]) return false;
  char c = stored_char(text, cursor.line, cursor.column + 1);
  if (needs_general_step(c)) return false;
  ++cursor.column;
  scan.flags = marks_of[static_cast<unsigned char>(c)];
  scan.combinatorial = true;
  return true;
}

}  // namespace

void reset_scan(const DesignText& text, ScanState& scan) {
  scan.cursor = ScanCursor{1, 0, text.line_count == 0};
  scan.flags = ScanFlags{};
}

char current_char(const DesignText& text, const ScanCursor& cursor) {
  if (cursor.ended) return ' ';
  return stored_char(text, cursor.line, cursor.column);
}

void scan_next(const DesignText& text, ScanState& scan) {
  if (usual_step(text, scan)) return;
  ScanCursor& cursor = scan.cursor;
  ScanFlags& flags = scan.flags;
  scan.combinatorial = true;
  if (cursor.ended) {
    end_of_text(text, scan);
    return;
  }
  flags.blank_before = false;
  flags.xor_pending = false;
  bool colon_seen = false;
  for (;;) {
    ++cursor.column;
    if (cursor.column > text.line_length[cursor.line] || stored_char(text, cursor.line, cursor.column) == ';') {
      if (cursor.line >= text.line_count) {
        end_of_text(text, scan);
        return;
      }
      ++cursor.line;
      cursor.column = 0;
      continue;
    }
    char c = stored_char(text, cursor.line, cursor.column);
    if (c == ' ' || c == '\t') {
      flags.blank_before = true;
      continue;
    }
    if (c == ':') {
      if (flags.xor_pending) {
        flags.plus = true;  // ':+:' reads as "+"; the other marks keep their values
        return;
      }
      colon_seen = true;
      continue;
    }
    if (c == '+' && colon_seen) {
      flags.xor_pending = true;
      continue;
    }
    set_character_marks(flags, c);
    if (flags.equal && colon_seen) scan.combinatorial = false;
    return;
  }
}

namespace {

// The marks a rescan ends on.
constexpr uint64_t clause_marks = marks_word(flags_with({&ScanFlags::left_paren, &ScanFlags::equal}));

// The characters at which the rescan at once looks closer: the marks it ends
// on, the colon and the comment.
constexpr std::array<bool, 256> rescan_stops = [] {
  std::array<bool, 256> stops{};
  for (int c = 0; c < 256; ++c) stops[c] = (marks_word(marks_of[c]) & clause_marks) != 0 || c == ':' || c == ';';
  return stops;
}();

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The rescan at once, when the line's first "(" or "=" comes before any colon
// or comment but those directly in front of it (among blanks): every step
// ends on the next character that is none of these, and only the last one
// passes blanks and colons; so the result is the last step's. False (nothing
// changed) for anything else.
bool rescan_at_once(const DesignText& text, ScanState& scan) {
  ScanCursor& cursor = scan.cursor;
  if (cursor.ended) return false;
  const char* line = stored_line(text, cursor.line);
  int length = text.line_length[cursor.line];
  int first_stop = 0;
  while (first_stop < length && !rescan_stops[static_cast<unsigned char>(line[first_stop])]) ++first_stop;
  int mark = first_stop;
  while (mark < length && (line[mark] == ':' || is_blank(line[mark]))) ++mark;
  if (mark == length || (marks_word(marks_of[static_cast<unsigned char>(line[mark])]) & clause_marks) == 0)
    return false;
  int last_step_from = first_stop - 1;  // the character the last step starts from (-1: before the line)
  while (last_step_from >= 0 && is_blank(line[last_step_from])) --last_step_from;
  bool blank = false;
  for (int k = last_step_from + 1; k < mark; ++k) blank = blank || is_blank(line[k]);
  cursor.column = mark + 1;
  scan.flags = marks_of[static_cast<unsigned char>(line[mark])];
  scan.flags.blank_before = blank;
  scan.combinatorial = !(scan.flags.equal && line[first_stop] == ':');
  return true;
}

}  // namespace

bool rescan_to_clause(const DesignText& text, ScanState& scan) {
  scan.cursor.column = 0;
  if (rescan_at_once(text, scan)) return true;
  do {
    scan_next(text, scan);
    if (scan.cursor.ended) return false;
  } while (!any_mark(scan.flags, clause_marks));
  return true;
}

int find_pin(const DeviceProfile& device, const PinTable& pins, const char (&name)[8]) {
  for (int i = 1; i <= device.pin_count; ++i) {
    int pin = device.find_pin_takes_highest ? device.pin_count + 1 - i : i;
    if (std::memcmp(pins.pins[pin].name, name, sizeof name) == 0) return pin;
  }
  return 0;
}

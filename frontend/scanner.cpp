#include "frontend/scanner.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr void set_character_marks(ScanFlags& flags, char c) {
  flags.left_paren = c == '(';
  flags.star = c == '*';
  flags.plus = c == '+';
  flags.slash = c == '/';
  flags.equal = c == '=';
  flags.right_paren = c == ')';
}

// The marks of a step onto each character straight from the one before it: only
// that character's own mark.
constexpr std::array<ScanFlags, 256> marks_of = [] {
  std::array<ScanFlags, 256> marks{};
  for (int c = 0; c < 256; ++c) set_character_marks(marks[c], static_cast<char>(c));
  return marks;
}();

// The step that runs off the last line: the symbol in progress ends at the
// closing blank, the cursor stays on it, and every later step says the same.
void end_of_text(const DesignText& text, ScanCursor& cursor, ScanFlags& flags) {
  cursor.ended = true;
  if (text.line_count > 0) {
    cursor.line = text.line_count;
    cursor.column = text.line_length[text.line_count];
  }
  flags = ScanFlags{};
  flags.blank_before = true;
}

bool ends_symbol(const ScanFlags& f) {
  return f.left_paren || f.blank_before || f.star || f.plus || f.right_paren || f.equal;
}

// Plain characters: none of blank, TAB, ';', ':' and the operators, so that a
// step onto one sets no mark.
constexpr std::array<bool, 256> plain_characters = [] {
  std::array<bool, 256> plain{};
  plain.fill(true);
  for (unsigned char c : {' ', '\t', ';', ':', '+', '(', '*', '/', '=', ')'}) plain[c] = false;
  return plain;
}();

bool is_plain(char c) { return plain_characters[static_cast<unsigned char>(c)]; }

// A symbol's last 8 characters, right-aligned in a word of blanks: each new one
// enters at the top byte (name[7] on a little-endian machine) and pushes the
// others down.
void take_char(uint64_t& name, char c) {
  static_assert(std::endian::native == std::endian::little);
  name = (name >> 8) | (uint64_t{static_cast<unsigned char>(c)} << 56);
}

// The operators that end a symbol after its plain characters: all but "/",
// which becomes part of it.
constexpr std::array<bool, 256> ends_plain_run = [] {
  std::array<bool, 256> ends{};
  for (unsigned char c : {'+', '(', '*', '=', ')'}) ends[c] = true;
  return ends;
}();

// The characters the usual step cannot step onto: the blank, comment and colon
// rules are about them.
bool needs_general_step(char c) { return c == ' ' || c == '\t' || c == ';' || c == ':'; }

// The usual step: onto the next character of the same line, when the general
// step is not needed for it. It only sets that character's own mark. False
// (nothing changed) when the general step is needed.
bool usual_step(const DesignText& text, ScanCursor& cursor, ScanFlags& flags, bool& combinatorial) {
  if (cursor.ended || cursor.column >= text.line_length[cursor.line]) return false;
  char c = stored_char(text, cursor.line, cursor.column + 1);
  if (needs_general_step(c)) return false;
  ++cursor.column;
  flags = marks_of[static_cast<unsigned char>(c)];
  combinatorial = true;
  return true;
}

// The blank-filled word that a symbol of `shown` characters (0..8) keeps of the
// 8 bytes ending at its last one: the top `shown` bytes.
constexpr std::array<uint64_t, 9> kept_bytes = [] {
  std::array<uint64_t, 9> kept{};
  for (int shown = 1; shown <= 8; ++shown) kept[shown] = ~uint64_t{0} << (8 * (8 - shown));
  return kept;
}();

// The last 8 characters of [first, end) as a symbol's name word: taken with one
// load of the 8 bytes that end there when they lie in the stored text.
uint64_t last_eight(const DesignText& text, const char* first, const char* end) {
  constexpr uint64_t blanks = 0x2020202020202020ULL;
  if (end - text.chars < 8) {
    uint64_t name = blanks;
    for (const char* c = first; c < end; ++c) take_char(name, *c);
    return name;
  }
  uint64_t word;
  std::memcpy(&word, end - 8, sizeof word);
  uint64_t kept = kept_bytes[end - first < 8 ? end - first : 8];
  return blanks ^ ((word ^ blanks) & kept);
}

uint64_t marks_word(const ScanFlags& flags) { return std::bit_cast<uint64_t>(flags); }

// The marks of a step onto an operator that scan_symbol skips: "(", "*", "+",
// "=" or ")"; and the inversion mark.
constexpr uint64_t skipped_operator_marks = std::bit_cast<uint64_t>(ScanFlags{false, true, true, true, false, true, true, false});
constexpr uint64_t slash_mark = std::bit_cast<uint64_t>(ScanFlags{false, false, false, false, true, false, false, false});

// The step from the character before `next` onto `next`, or over one blank
// there onto the character after it, when the general step is not needed for
// the result: null when it is (the closing blank, which leads to the next line).
const char* step_over_blank(const char* next, const char* closing_blank) {
  if (*next != ' ') return next;
  return next == closing_blank ? nullptr : next + 1;
}

// The usual symbol, read at once: a run of plain characters on the same line,
// begun at the cursor's character (no operator or inversion mark before it) or
// after the operator and the inversion mark there (each perhaps followed by a
// blank), and ended by an operator (any but "/"), or by a blank (the closing
// blank of the line among them) and a character the usual step can step onto.
// The steps it stands for set every mark, so the result is theirs. False
// (nothing changed) for anything else.
bool scan_plain_symbol(const DesignText& text, ScanCursor& cursor, ScanFlags& flags, bool& combinatorial,
                       NameEntry& entry) {
  if (cursor.ended) return false;
  const char* line = stored_line(text, cursor.line);
  int length = text.line_length[cursor.line];
  // The cursor stands on a character before the closing blank (column 1 ..
  // length - 1), and the closing blank ends every run of plain characters in the line.
  if (static_cast<unsigned>(cursor.column - 1) >= static_cast<unsigned>(length - 1) || line[length - 1] != ' ') {
    return false;
  }
  const char* closing_blank = line + length - 1;
  const char* first = line + cursor.column - 1;  // the cursor's character
  uint64_t marks = marks_word(flags);
  bool inverted = false;
  if (marks & skipped_operator_marks) {
    first = step_over_blank(first + 1, closing_blank);
    if (first == nullptr) return false;
    marks = *first == '/' ? slash_mark : 0;
  }
  if (marks & slash_mark) {
    inverted = true;
    first = step_over_blank(first + 1, closing_blank);
    if (first == nullptr) return false;
  }
  const char* end = first;
  while (is_plain(*end)) ++end;
  if (end == first) return false;
  char after = *end;
  // Where the step after the symbol ends: on the character that ends it, or past
  // its blank; past the closing blank the next line begins.
  const char* stop = end;
  int stop_line = cursor.line;
  bool blank = after == ' ';
  if (blank) {
    ++stop;
    if (end == closing_blank) {
      if (stop_line >= text.line_count) return false;
      ++stop_line;
      line = stop;
    }
    if (needs_general_step(*stop)) return false;
  } else if (!ends_plain_run[static_cast<unsigned char>(after)]) {
    return false;
  }
  uint64_t name = last_eight(text, first, end);
  std::memcpy(entry.name, &name, sizeof entry.name);
  entry.polarity = !inverted;
  cursor.line = stop_line;
  cursor.column = static_cast<int>(stop - line) + 1;
  flags = marks_of[static_cast<unsigned char>(*stop)];
  flags.blank_before = blank;
  combinatorial = true;
  return true;
}

}  // namespace

void reset_scan(const DesignText& text, ScanCursor& cursor, ScanFlags& flags) {
  cursor = ScanCursor{1, 0, text.line_count == 0};
  flags = ScanFlags{};
}

char current_char(const DesignText& text, const ScanCursor& cursor) {
  if (cursor.ended) return ' ';
  return stored_char(text, cursor.line, cursor.column);
}

void scan_next(const DesignText& text, ScanCursor& cursor, ScanFlags& flags, bool& combinatorial) {
  if (usual_step(text, cursor, flags, combinatorial)) return;
  combinatorial = true;
  if (cursor.ended) {
    end_of_text(text, cursor, flags);
    return;
  }
  flags.blank_before = false;
  flags.xor_pending = false;
  bool colon_seen = false;
  for (;;) {
    ++cursor.column;
    if (cursor.column > text.line_length[cursor.line] || stored_char(text, cursor.line, cursor.column) == ';') {
      if (cursor.line >= text.line_count) {
        end_of_text(text, cursor, flags);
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
    if (flags.equal && colon_seen) combinatorial = false;
    return;
  }
}

namespace {

// Any symbol, step by step. Kept out of line, so that the usual symbol's path
// in scan_symbol stays short.
[[gnu::noinline]] bool scan_any_symbol(const DesignText& text, ScanCursor& cursor, ScanFlags& flags, bool& combinatorial, NameEntry& entry) {
  if (flags.left_paren || flags.star || flags.plus || flags.equal || flags.right_paren) {
    scan_next(text, cursor, flags, combinatorial);
  }
  entry.polarity = !flags.slash;
  if (flags.slash) scan_next(text, cursor, flags, combinatorial);
  bool from_text = !cursor.ended;
  uint64_t name = 0x2020202020202020ULL;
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
        flags = marks_of[static_cast<unsigned char>(line[column])];
        combinatorial = true;
        continue;
      }
      if (column != cursor.column) {
        cursor.column = column;
        flags = ScanFlags{};
        combinatorial = true;
      }
    }
    scan_next(text, cursor, flags, combinatorial);
  } while (!ends_symbol(flags));
  std::memcpy(entry.name, &name, sizeof entry.name);
  return from_text;
}

}  // namespace

bool scan_symbol(const DesignText& text, ScanCursor& cursor, ScanFlags& flags, bool& combinatorial, NameEntry& entry) {
  return scan_plain_symbol(text, cursor, flags, combinatorial, entry) ||
         scan_any_symbol(text, cursor, flags, combinatorial, entry);
}

int find_pin(const DeviceProfile& device, const PinTable& pins, const char (&name)[8]) {
  for (int i = 1; i <= device.pin_count; ++i) {
    int pin = device.find_pin_takes_highest ? device.pin_count + 1 - i : i;
    if (std::memcmp(pins.pins[pin].name, name, sizeof name) == 0) return pin;
  }
  return 0;
}

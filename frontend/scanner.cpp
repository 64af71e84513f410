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
  combinatorial = true;
  if (cursor.ended) {
    end_of_text(text, cursor, flags);
    return;
  }
  // The usual step: onto the next character of the same line, when it is not one
  // that the blank, comment or colon rules are about. It only sets its own mark.
  if (cursor.column < text.line_length[cursor.line]) {
    char c = stored_char(text, cursor.line, cursor.column + 1);
    if (c != ' ' && c != '\t' && c != ';' && c != ':') {
      ++cursor.column;
      flags = marks_of[static_cast<unsigned char>(c)];
      return;
    }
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

bool scan_symbol(const DesignText& text, ScanCursor& cursor, ScanFlags& flags, bool& combinatorial, NameEntry& entry) {
  if (flags.left_paren || flags.star || flags.plus || flags.equal || flags.right_paren) {
    scan_next(text, cursor, flags, combinatorial);
  }
  entry.polarity = !flags.slash;
  if (flags.slash) scan_next(text, cursor, flags, combinatorial);
  bool from_text = !cursor.ended;
  // The last 8 characters, right-aligned: each new one enters at the top byte
  // (name[7] on a little-endian machine) and pushes the others down.
  static_assert(std::endian::native == std::endian::little);
  uint64_t name = 0x2020202020202020ULL;
  auto take = [&name](char c) { name = (name >> 8) | (uint64_t{static_cast<unsigned char>(c)} << 56); };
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

int find_pin(const DeviceProfile& device, const PinTable& pins, const char (&name)[8]) {
  for (int i = 1; i <= device.pin_count; ++i) {
    int pin = device.find_pin_takes_highest ? device.pin_count + 1 - i : i;
    if (std::memcmp(pins.pins[pin].name, name, sizeof name) == 0) return pin;
  }
  return 0;
}

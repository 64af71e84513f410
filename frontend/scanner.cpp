#include "frontend/scanner.h"

#include <cstring>

#include "frontend/scan_chars.h"

using namespace scan_chars;

namespace {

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

int find_pin(const DeviceProfile& device, const PinTable& pins, const char (&name)[8]) {
  for (int i = 1; i <= device.pin_count; ++i) {
    int pin = device.find_pin_takes_highest ? device.pin_count + 1 - i : i;
    if (std::memcmp(pins.pins[pin].name, name, sizeof name) == 0) return pin;
  }
  return 0;
}

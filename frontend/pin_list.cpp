#include "frontend/pin_list.h"

#include "design/design_error.h"
#include "design/text_place.h"
#include "frontend/symbol_reader.h"

namespace {

// Reported on the line of the character after the last name taken, which the
// error is about: the operator, or the end of the text.
[[noreturn]] void fail_short_list(const DesignText& text, const ScanCursor& cursor) {
  DesignError error = design_error(DesignErrorKind::short_pin_list, cursor.line);
  if (cursor.column > 0) error.stored = char_place(text, text.line_start[cursor.line] + cursor.column - 1);
  raise_design_error(error);
}

}  // namespace

bool read_pin_list(const DeviceProfile& device, const DesignHeader& header, const DesignText& text, ScanState& scan,
                   PinTable& pins) {
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!scan_symbol(text, scan, pins.pins[pin])) fail_short_list(text, scan.cursor);
  }
  if (scan_chars::any_mark(scan.flags, scan_chars::symbol_operator_marks)) fail_short_list(text, scan.cursor);
  return header.family_code[0] == 'H';
}

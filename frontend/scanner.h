#pragma once
// The symbol scanner: one cursor over the stored design text, shared by the pin
// list and the equation compiler, and the marks that classify its current character.
// Symbols are read by scan_symbol (frontend/symbol_reader.h).

#include "design/design_text.h"
#include "devices/device_profile.h"

struct ScanCursor {
  int line;    // stored line, from 1
  int column;  // position in the line, from 1; 0 stands before its first character
  bool ended;  // a step ran past the last stored line: the text has ended
};

struct ScanFlags {
  bool blank_before;  // a blank was passed over during the step
  bool left_paren;
  bool star;
  bool plus;  // also ':+:'
  bool slash;
  bool equal;  // also ':='
  bool right_paren;
  bool xor_pending;  // a colon and a plus were passed over in this step
};

// Where the scanner stands and what its last step found: the one value the pin
// list, the compiler and the checks carry through the design text.
struct ScanState {
  ScanCursor cursor;
  ScanFlags flags;
  bool combinatorial;  // false only after a step that ended on ':='
};

// A symbol: its last 8 characters right-aligned, and whether it was written
// without the inversion mark "/".
struct NameEntry {
  char name[8];
  bool polarity;
};

struct PinTable {
  NameEntry pins[max_pins + 1];  // index 1..pin_count
};

// Places the cursor before the first stored character and clears the marks.
void reset_scan(const DesignText& text, ScanState& scan);

// The character under the cursor; the closing blank of the last line once the text has ended.
char current_char(const DesignText& text, const ScanCursor& cursor);

// Steps to the next significant character and rewrites the marks. `combinatorial`
// ends false only when the step ends on an equal mark preceded by a colon (':=').
// At the end of the text the step ends with blank_before alone and no longer moves.
void scan_next(const DesignText& text, ScanState& scan);

// Steps again from before the first character of the cursor's line until a step
// ends on "(" or "=", leaving what those steps leave. False when the text ends first.
bool rescan_to_clause(const DesignText& text, ScanState& scan);

// The pin whose name equals `name` exactly (all 8 characters), 0 when none does.
int find_pin(const DeviceProfile& device, const PinTable& pins, const char (&name)[8]);

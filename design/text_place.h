#pragma once
// Places in the stored design text, found after the fact from where the scanner
// rested: only the messages need them, so the scanner keeps no positions.

#include "design/design_error.h"
#include "design/design_text.h"

// The stored line that holds position `index` of the stored characters.
int stored_line_of(const DesignText& text, int index);

// The place of the one stored character at `index`.
TextPlace char_place(const DesignText& text, int index);

// The place of the symbol that the scanner read last, found from `after`, the
// position of the character it rests on (the one that ended the symbol). A
// symbol that a comment touches runs on into the next line: its place is its
// first part, directly before the ";".
TextPlace symbol_place(const DesignText& text, int after);

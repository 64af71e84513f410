#pragma once
// A design error as a value: what the core found wrong with a design, with the
// facts each program needs to word it. The interactive programs print it as
// their exact records (session/error_records.h); zedrax words it as a
// compiler-style diagnostic (cli/wording.h).

#include <cstring>

enum class DesignErrorKind {
  header_incomplete,     // the file ends inside the four header lines
  wrong_part_type,       // the part type is not the device's own
  short_pin_list,        // the last pin name is directly followed by an operator
  unknown_symbol,        // an output or literal that names no pin
  misplaced_symbol,      // a symbol after an equation that neither joins it nor starts the next
  invalid_output_pin,    // an equation for a pin that is no output
  invalid_input_pin,     // a literal on a pin that owns no input column
  too_many_terms,        // the output pair has more than 16 product terms
  cannot_be_bypassed,    // "=" for an output of a registered set
  used_in_feedback,      // "=" for an output already used as a literal
  cannot_be_registered,  // ":=" for an output of a bypassed set
  feedback_blocked,      // a literal on an output of a bypassed set
};

// Where something stands in a text: its line, the column of its first
// character and how many characters of that line it spans, all from 1; line 0
// when it has no place.
struct TextPlace {
  int line = 0;
  int column = 0;
  int length = 0;
};

struct DesignError {
  DesignErrorKind kind = DesignErrorKind::header_incomplete;
  int line = 0;         // stored line the error is reported on (file line = line + 4); 0: none
  int cursor_line = 0;  // stored line the scanner stood on when the error was found
  char symbol[8] = {};  // the symbol read last, right-aligned as stored (error block kinds)
  int pin = 0;          // the pin concerned (pin kinds, too_many_terms: the output; misplaced_symbol: the
                        // output of the equation before)
  int count = 0;        // too_many_terms: the product terms of the pair
  TextPlace stored;     // the symbol (or character) the error is about, in the stored text
  TextPlace written;    // the same in the design file as written: file line and column (zedrax finds it)
};

// The design file's four header lines are not stored: stored line n is file line n + 4.
inline constexpr int header_line_count = 4;

inline DesignError design_error(DesignErrorKind kind, int line = 0, int pin = 0) {
  DesignError error;
  error.kind = kind;
  error.line = line;
  error.cursor_line = line;
  error.pin = pin;
  return error;
}

inline void set_error_symbol(DesignError& error, const char (&name)[8]) { std::memcpy(error.symbol, name, 8); }

// A design error ends the compile of a design: it unwinds, as the value itself,
// to the driver of the session or to zedrax's command, which words it.
[[noreturn]] inline void raise_design_error(const DesignError& error) { throw error; }

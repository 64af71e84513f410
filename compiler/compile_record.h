#pragma once
// The compiler's own account of what it read, kept when a caller hands in a
// record: every equation with its product terms and literals, the symbols it
// passed over between equations, and where and why compilation ended. The
// design check works from this account, so it can never read the equations
// otherwise than the compiler did. The interactive programs keep no record.

#include <optional>
#include <vector>

#include "design/design_error.h"
#include "design/design_text.h"
#include "frontend/scanner.h"

// Positions in the stored text are indexes into DesignText::chars, from 0.
inline int text_index(const DesignText& text, const ScanCursor& cursor) {
  return text.line_start[cursor.line] + cursor.column - 1;
}

// A symbol as read, and the position of the character that ended it (where the
// cursor rested after reading it).
struct RecordedSymbol {
  NameEntry symbol;
  int pin;  // literals: the pin it names
  int after;
};

struct RecordedTerm {
  int row;
  std::vector<RecordedSymbol> literals;
};

// The skip from a ")" that ends a term to the next "=": from the ")" to the "="
// (or to where the text ended).
struct RecordedSkip {
  int from;
  int to;
};

struct RecordedEquation {
  NameEntry output;
  int output_after;  // where the cursor rested after the output symbol
  int pin;
  bool registered;    // written with ':='
  int line;           // stored line of the equal mark
  int compiled_from;  // where the line's rescan stopped: its first "(" or "="
  std::vector<RecordedTerm> terms;
  std::vector<RecordedSkip> skips;
  std::vector<int> xors;  // where the cursor rested after each ":+:" between its terms
};

// Symbols read while looking for the next equation and passed over. The ones
// that ended at or before `to`, where the next equation's compiled text begins
// (or the position at which compilation ended), were compiled into nothing.
struct PassedSpan {
  std::vector<RecordedSymbol> symbols;
  int to = 0;
};

struct CompileRecord {
  bool compiled = false;  // compilation ran (it is skipped for a family word beginning with "H")
  int pin_list_end = 0;   // where the cursor rested after the pin list's last name
  std::vector<RecordedEquation> equations;
  std::vector<PassedSpan> passed;
  // How compilation ended: the error that the error exit took on a line that
  // ends the equations, which ends compilation silently (for the symbol after the
  // last equation also when the text ends with it); empty when the scanner ran
  // off the last stored line. Its `line` is the stored line the end test compared.
  std::optional<DesignError> end;
  int end_at = 0;  // where the cursor rested when compilation ended

  // The compiler's notes, in the order it makes them.
  void start(int list_end);
  void searched(const NameEntry& symbol, const ScanFlags& flags, int after);
  void equation(const NameEntry& output, int output_after, int pin, bool registered, int line, int compiled_from);
  void literal(const NameEntry& symbol, int pin, int row, int after);
  void after_equation(const NameEntry& symbol, const ScanFlags& flags, int after);
  void ended(const DesignError& error);
  void skipped(int from, int to);
  void xor_read(int after);
  void finish(int at);

 private:
  bool span_open_ = false;
  void pass_over(const NameEntry& symbol, int after);
  void close_span(int to);
};

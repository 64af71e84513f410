#pragma once
// What zedrax finds in a design beside the compiler's design errors: findings
// (warnings, departures, notes) as values, each a kind, a severity, a place and
// the facts its wording needs (cli/wording.h words them).

#include <optional>
#include <string>
#include <vector>

#include "design/design_error.h"

enum class WarningKind {
  not_compiled,            // a family word beginning with "H": the equations are never compiled
  compilation_ended,       // compilation ended at an error exit before the end of the design
  equations_after_end,     // "=" marks after the heading that ended the equations
  line_cut,                // text beyond the columns the loader keeps
  line_unended,            // a last line without a line end
  text_not_stored,         // body lines beyond the stored text's limits
  output_rewritten,        // an output written by more than one equation
  pin_name_repeated,       // a name used in the equations that names several pins
  names_after_pins,        // names after the last pin name on its line: a pin list with names too many
  pin_list_overrun,        // a pin name followed by an operator: a short pin list that took an equation's names
  text_passed_over,        // text between equations that looks like a term
  paren_in_symbol,         // a "(" that became part of a symbol
  skip_after_paren,        // a ")" that closes no enable clause, from which the compiler skips to the next "="
  output_as_literal,       // an equation that ends in an operator takes the next equation's output as its literal
  feedback_before_bypass,  // a literal on a pin of a set that a later "=" makes combinatorial
  term_never_true,         // a product term holding a literal and its complement
  term_repeated,           // a product term written twice in one equation
  sec_in_word,             // "SEC" inside a title word other than SEC, SECURE, SECURITY
  significant_match,       // a name that matches a pin's name only by its last 8 characters
  names_alike,             // pin names that differ only before their last 8 characters
  bypass_not_in_file,      // combinatorial sets of a device whose fuse list holds no bypass cells
  xor_read_as_or,          // ":+:" between terms, which separates them as "+" does
  enable_clause_ored,      // an enable clause, whose terms are more terms of the sum (check alone says it)
  security_blown,          // the header blows the security fuse
  last = security_blown,   // the final kind above: every kind is from 0 to last
};

// How a finding is reported. A departure is a fuse map that differs from what
// the text says: an error, but in a lenient build a warning. A warning is a fuse
// map as written but rarely meant; a note states a fact about the fuse map.
enum class Severity { note, warning, departure };

// The facts a warning is worded from; each kind uses the fields its comment names.
struct WarningFacts {
  std::string name;                // the symbol, pin, output or word concerned, as written
  std::string text;                // text quoted as written: lost (line_cut), unread (text_not_stored),
                                   // passed over (skip_after_paren); text_passed_over: the marks "*", "+" in it;
                                   // output_as_literal: the operator the equation before ends in
  std::vector<std::string> names;  // several names, in the order the message lists them
                                   // (bypass_not_in_file: the combinatorial sets, "set 2 (pins 22-29)")
  std::string kept;                // significant_match, names_alike: the last 8 characters both names keep
  std::vector<int> numbers;        // pin_name_repeated: the pins bearing the name
  int count = 0;                   // "=" marks never compiled, lines not read, terms, the pin list's names
                                   // (pin_list_overrun: the device's pin count)
  int limit = 0;                   // text_not_stored: the limit of the stored text that was passed
  int over = 0;                    // text_not_stored: by how much the design passes it
  int pin = 0;                     // the pin a name means
  int term = 0;                    // the product term concerned, from 1
  int other = 0;                   // another term (term_repeated), row count (output_rewritten)
  int line = 0;                    // another design-file line the message names
  bool by_lines = false;           // text_not_stored: the line limit, not the character limit
  // compilation_ended: the error that the error exit took silently; empty when
  // the heading after the last equation ended the equations.
  std::optional<DesignError> end;
  std::string end_line;  // compilation_ended: which line ended the equations
};

struct DesignWarning {
  WarningKind kind;
  Severity severity;
  int line;        // design-file line, from 1
  int column = 1;  // design-file column, from 1
  int length = 0;  // characters marked from the column (0: the column alone)
  WarningFacts facts;
};

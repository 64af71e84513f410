#pragma once
// The design check: what a design compiles to where that differs from what its
// text seems to say. It reads the compiler's own record of what it read, the
// loaded design and the design file's lines as written, and finds every place
// where the compiler passed over text, stopped early or overwrote its own work,
// none of which the compiler itself reports.

#include <string>
#include <vector>

#include "compiler/compile_record.h"
#include "compiler/design_state.h"
#include "cli/written_lines.h"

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
  text_passed_over,        // text between equations that looks like a term
  paren_in_symbol,         // a "(" that became part of a symbol
  skip_after_paren,        // a ")" that closes no enable clause, from which the compiler skips to the next "="
  feedback_before_bypass,  // a literal on a pin of a set that a later "=" makes combinatorial
  term_never_true,         // a product term holding a literal and its complement
  term_repeated,           // a product term written twice in one equation
  sec_in_word,             // "SEC" inside a title word other than SEC, SECURE, SECURITY
  significant_match,       // a name that matches a pin's name only by its last 8 characters
  names_alike,             // pin names that differ only before their last 8 characters
  security_blown,          // the header blows the security fuse
  last = security_blown,  // the final kind above: every kind is from 0 to last
};

// How a finding is reported. A departure is a fuse map that differs from what
// the text says: an error, but in a lenient build a warning. A warning is a fuse
// map as written but rarely meant; a note states a fact about the fuse map.
enum class Severity { note, warning, departure };

// The words that every message of a kind holds, as the guide quotes them.
const char* warning_stem(WarningKind kind);

struct DesignWarning {
  WarningKind kind;
  Severity severity;
  int line;  // design-file line, from 1
  std::string text;
};

// How a build takes the findings.
struct Strictness {
  bool lenient = false;  // departures are warnings: the fuse map the interactive programs build
  bool werror = false;   // warnings stop the build as errors do
};

// "error", "warning" or "note": how `finding` is reported under `strictness`.
const char* severity_label(const DesignWarning& finding, const Strictness& strictness);

// True when a finding stops the build under `strictness`: the design is not built.
bool stops_build(const std::vector<DesignWarning>& findings, const Strictness& strictness);

// Every finding for a design that loaded and compiled without an error, in
// line order.
std::vector<DesignWarning> check_design(const DeviceProfile& device, const DesignState& run, const CompileRecord& record,
                                        const WrittenLines& lines);

// What the loader left out of the stored text: lines cut at the column limit,
// lines beyond the stored limits, a last line without a line end. Part of
// check_design, and on its own for a design that ends with an error, which
// such a loss often explains.
std::vector<DesignWarning> check_loaded_text(const DesignText& text, const WrittenLines& lines);

// The product terms counted for an output pair: both of its outputs' equations.
struct PairUsage {
  int first_pin;
  int second_pin;
  int used;
};

// Every output pair of the device, in row order.
std::vector<PairUsage> pair_usage(const DeviceProfile& device, const DesignState& run);

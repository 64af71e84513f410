#pragma once
// What zedrax reports about a file or a run: a diagnostic is a value, made
// where the fault is found (or, for what the layers below find, from the value
// they return), worded by its kind from its facts in one place
// (diagnostic_message, cli/wording.h), and printed in one form, the one GCC
// and clang use, so that editors jump to it:
//
//   FILE:LINE:COL: error: WHAT
//   the line as written
//       ^~~~
//
// A diagnostic of the command as a whole has no file: "zedrax build: error: WHAT".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class DiagnosticSeverity : uint8_t { error, warning, note };

enum class DiagnosticKind : uint8_t {
  // About a design file. Their wording needs the compiled design, which does
  // not outlive its compile, so they are worded when made: `text` is the message.
  design_error,    // a design error (cli/wording.h: error_message)
  design_finding,  // a finding of the design check (warning_message)
  design_text_cut, // the body did not fit the stored text (text_cut_message)
  design_not_text, // a byte that no text holds
  reported_line,   // the line the interactive programs report an error on; numbers: {that line}
  // A function table's faults (sim/function_table.h, TableFaultKind), at the name or value.
  table_no_pin,          // text: the name
  table_pin_repeated,    // text: the name
  table_no_names,        // at the heading
  table_value_count,     // numbers: {the names, the values found}
  table_bad_value,       // text: the value
  table_clock_not_here,  // text: the column's name
  table_two_clocks,      // text: the column's name
  table_clock_on_input,  // text: the column's name
  table_missing,         // no table in the design: text: the design's path
  // A function table run on a fuse map (sim/table_run.h).
  table_mismatch,         // a vector's output level: numbers: {vector from 1, level taken, level expected}
                          // (Level values); text: the output's name
  table_no_clock,         // registered outputs and no column holds C
  table_output_unchecked, // names: the outputs no vector checks, as "NAME (pin N)"
  table_output_undriven,  // names: the output columns that no product term drives
  // A JEDEC file's V fields that do not read: text: why.
  vector_fields_unread,
  // Files.
  file_unreadable,  // text: the path; other: why
};

// The facts a diagnostic is worded from; each kind uses the fields its comment names.
struct DiagnosticFacts {
  std::string text{};
  std::string other{};
  std::vector<long> numbers{};
  std::vector<std::string> names{};
};

struct Diagnostic {
  DiagnosticKind kind{};
  DiagnosticSeverity severity = DiagnosticSeverity::error;
  std::string file{};  // the file whose place it names; empty: the command as a whole
  int line = 0;      // from 1; 0: the file as a whole
  int column = 0;    // from 1; 0: the line as a whole
  int length = 0;    // the characters marked from the column; 0: the column alone
  DiagnosticFacts facts{};
  std::string source{};  // the line as written, shown under the message; empty: no line is shown
};

using Diagnostics = std::vector<Diagnostic>;

// "error", "warning", "note".
const char* severity_name(DiagnosticSeverity severity);

// Text with its control characters escaped ("\x1B"), so that what a file holds
// cannot drive the terminal from a message.
std::string shown_message(std::string_view text);

// The diagnostic as printed: its first line (`command` in front of one without
// a file), then its source line as written, TABs expanded and control
// characters escaped, and the caret line under its place: "^" at the column
// and "~" under the rest of its span, under the whole written line when it has
// no column.
std::string diagnostic_text(const Diagnostic& diagnostic, std::string_view command);
std::string diagnostics_text(const Diagnostics& diagnostics, std::string_view command);

// Prints the diagnostics on standard error.
void print_diagnostics(const Diagnostics& diagnostics, std::string_view command);

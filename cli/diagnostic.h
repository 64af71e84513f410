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
#include <variant>
#include <vector>

#include "jedec/jedec_reader.h"
#include "jedec/test_vectors.h"
#include "sim/function_table.h"
#include "synth/synth_error.h"

enum class DiagnosticSeverity : uint8_t { error, warning, note };

enum class DiagnosticKind : uint8_t {
  // About a design file. Their wording needs the compiled design, which does
  // not outlive its compile, so they are worded when made: `text` is the message.
  design_error,     // a design error (cli/wording.h: error_message)
  design_finding,   // a finding of the design check (warning_message)
  design_text_cut,  // the body did not fit the stored text (text_cut_message)
  design_not_text,  // a byte that no text holds
  reported_line,    // the line the interactive programs report an error on; numbers: {that line}
  // What the layers below found, as their own values in `found`, each worded by its own kind.
  table_fault,         // a function table's fault (sim/function_table.h), at the name or value
  jedec_error,         // a JEDEC file that does not read (jedec/jedec_reader.h)
  vector_field_error,  // a JEDEC file's V fields that do not read (jedec/test_vectors.h)
  // A function table.
  table_missing,     // no table in the design: text: the design's path
  table_no_vectors,  // a table of no vector, at its names line (or the file as a whole)
  // A function table run on a fuse map (sim/table_run.h).
  table_mismatch,          // a vector's output levels: numbers: {vector from 1, then for each output of
                           // `names` the level taken and the level expected} (Level values)
                           // (Level values); text: the output's name
  table_no_clock,          // registered outputs and no column holds C
  table_output_unchecked,  // names: the outputs no vector checks, as "NAME (pin N)"
  table_output_undriven,   // names: the output columns that no product term drives
  // Files. A path is named in the message, and the diagnostic is the command's.
  file_unreadable,           // text: the path; other: why, as the system says it
  file_read_refused,         // text: the path: a read failed after the open
  file_too_large,            // text: the path; numbers: {the most bytes it may hold}
  output_unwritable,         // text: which output and why, as the system layer says it ("cannot write OUT: why")
  output_not_nameable,       // text: the path an output would be named after; other: what output ("JEDEC file")
  overwrite_refused,         // text: the input; other: what would replace it; numbers: {1: -o would name it}
  design_overwrite_refused,  // text: the design; other: the output that names it
  table_overwrite_refused,   // text: the table file; other: the output that names it
  // A design and a JEDEC file that should agree.
  design_other_device,      // text: the design; other: the file; numbers: {the design's pins, the file's pins}
  design_fuses_differ,      // text: the design; other: the file
  jedec_set_kinds_differ,   // at the JEDEC file: text: the design; names: "set 2 (pins 22-29) is combinatorial", ...
  design_names_may_differ,  // text: the design; other: the file (its fuses differ, its names are still used)
  design_security_differs,  // text: the design; other: the file; numbers: {the design requests it, the file blows it}
  vectors_left_out,         // text: the file; numbers: {its test vectors}
  jedec_without_vectors,    // text: the file
  // The command line, as far as the parser cannot check it.
  output_for_several,       // -o names one file for several designs
  option_for_one_design,    // text: the option
  options_name_one_file,    // text, other: the two options
  option_names_jedec_file,  // text: the option; other: the JEDEC file's path
  standard_output_shared,   // names: the outputs that would share standard output
  designs_share_output,     // names: the two designs; text: the file both would be built into
  report_letter_bad,        // text: the letters taken; other: the letter given
  fill_without_table,       // --fill with a JEDEC file's V fields
  // The command line as the parser reads it.
  option_unknown,              // text: the option
  subcommand_unknown,          // text: the word; names: the subcommands
  subcommand_missing,          // names: the subcommands
  jedec_too_large,             // text: the design; numbers: {the vectors, the file's bytes, the largest file read}
  argument_unexpected,         // text: the argument
  option_repeated,             // text: the option
  option_needs_value,          // text: the option; other: the kind of value it takes
  parse_failed,                // text: what the parser says
  standard_output_unwritable,  // what was printed did not reach standard output
  module_name_bad,             // text: the --module name given
  set_kinds_unknown,           // text: the JEDEC file; numbers: {its device's pins}: no bypass cells and no design
  // Synthesis, at the place in the Verilog source or the pin constraints it names.
  synth_refusal,  // what synthesis refuses (synth/synth_error.h), in `found`
  yosys_message,  // text: an error or warning of yosys, in its own words
};

// The facts a diagnostic is worded from; each kind uses the fields its comment names.
struct DiagnosticFacts {
  std::string text{};
  std::string other{};
  std::vector<long> numbers{};
  std::vector<std::string> names{};
  std::variant<std::monostate, TableFault, JedecError, VectorFieldError, SynthError> found{};
};

struct Diagnostic {
  DiagnosticKind kind{};
  DiagnosticSeverity severity = DiagnosticSeverity::error;
  std::string file{};  // the file whose place it names; empty: the command as a whole
  int line = 0;        // from 1; 0: the file as a whole
  int column = 0;      // from 1; 0: the line as a whole
  int length = 0;      // the characters marked from the column; 0: the column alone
  DiagnosticFacts facts{};
  std::string source{};  // the line as written, shown under the message; empty: no line is shown
};

using Diagnostics = std::vector<Diagnostic>;

// An error of the command as a whole, from its kind and its texts.
Diagnostic command_error(DiagnosticKind kind, std::string text = "", std::string other = "");

// The first column (from 1) of a line that holds anything but blanks, 1 when none does.
int first_written_column(std::string_view line);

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

// Where print_diagnostics also keeps what it prints, so that the browser's page
// gets the values behind the text (programs/web_entry.cpp); null, as at the
// start, keeps nothing.
void keep_printed_diagnostics(Diagnostics* kept);

// zedrax's words for what it reports about files and runs: every diagnostic
// kind (cli/diagnostic.h), the function table's faults, and what is wrong with
// a JEDEC file and its V fields.
#include <cstdio>

#include "cli/wording.h"
#include "devices/known_devices.h"
#include "jedec/fuse_list.h"
#include "jedec/set_kinds_note.h"

namespace {

// Returns the chosen words without the number, so callers can also pass whole phrases that differ
// in more than an ending. Any count but 1, including 0, takes the second form.
std::string plural(long count, const char* one, const char* many) { return count == 1 ? one : many; }

// "A, B, C".
std::string comma_listed(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// "A, B and C".
std::string and_listed(const std::vector<std::string>& items) {
  std::string text;
  // The index decides the separator: none before the first item, " and " before the last, a comma
  // between the others. With two items the second is the last, so the result is "A and B".
  for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

// Four digits are the least width, filled with zeros on the left: 2561 gives 0A01. A value above
// FFFF is not cut to four digits but printed longer.
std::string hex4(long value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04lX", static_cast<unsigned long>(value));
  return text;
}

// A table's text quoted in a message, cut to a readable length: a file of
// one huge word must not give a message as large.
std::string quoted_part(const std::string& text) {
  constexpr size_t longest = 40;
  // Text of up to 40 characters is shown whole; from 41 on, the first 40 are followed by three
  // dots, so that a reader can tell that it was cut.
  return "'" + (text.size() <= longest ? text : text.substr(0, longest) + "...") + "'";
}

// The numbers in the fault change their meaning with the kind: found is a count of values in one
// case, a count of pins in another and a character code in a third. Whatever records a fault has
// to fill them as the case here reads them.
std::string table_fault_message(const TableFault& f) {
  switch (f.kind) {
    case TableFaultKind::no_pin:
      return quoted_part(f.text) +
             " is no name of the pin list (write a pin's name as the pin list writes it, with its '/')";
    case TableFaultKind::pin_repeated: return quoted_part(f.text) + " names a pin that the table lists already";
    case TableFaultKind::no_names: return "the function table has no line of pin names";
    case TableFaultKind::value_count:
      return "vector has " + std::to_string(f.found) + plural(f.found, " value", " values") + " for " +
             std::to_string(f.expected) + plural(f.expected, " pin", " pins");
    case TableFaultKind::bad_value:
      return quoted_part(f.text) + " is no value: use L or 0, H or 1, X, or C for the clock";
    case TableFaultKind::clock_not_here:
      return "C in the column of " + f.text + ": only the clock column, of a pin that owns no input column, holds C";
    case TableFaultKind::two_clocks:
      return "C in the column of " + f.text + ": another column already holds C, and the table has one clock";
    case TableFaultKind::heading_case:
      return "headings are written in capitals: \"" + f.text +
             "\" ends neither the table nor the design, so the lines "
             "after it would be read as vectors; write DESCRIPTION";
    case TableFaultKind::clock_name_shared:
      return "C in the column of " + f.text + ", a name that " + std::to_string(f.found) +
             " pins of the pin list bear: the clock column must name one pin";
    case TableFaultKind::field_value_bad: {
      // For this kind expected carries the pin's kind as a number and found the character that
      // stood in the field, so both are cast back. The last branch takes whatever is neither
      // input, output nor clock.
      auto kind = static_cast<FieldPinKind>(f.expected);
      const char* takes = kind == FieldPinKind::input    ? "an input takes 0, 1 or X"
                          : kind == FieldPinKind::output ? "an output takes H, L or X"
                          : kind == FieldPinKind::clock  ? "the clock takes C, 0, 1 or X"
                                                         : "a pin without an input column takes N";
      return "'" + std::string(1, static_cast<char>(f.found)) + "' in the V field for " + f.text + " (pin " +
             std::to_string(f.pin) + "): " + takes;
    }
    case TableFaultKind::clock_on_input:
      return "C in the column of " + f.text +
             ": the clock must be a pin that owns no input column (this one feeds product terms)";
  }
  return "";
}

std::string pins_text(const DeviceProfile& device) { return std::to_string(device.pin_count) + "-pin device"; }

// "the 40-pin device has 8466 fuses, the 84-pin device 33312"
std::string device_counts_text() {
  std::string text;
  for (int i = 0; i < known_device_count; ++i) {
    const DeviceProfile& device = *known_device(i);
    // The verb and the word "fuses" are written for the first device only and are understood for
    // those after it, which keeps the list short enough to stand in brackets.
    text += (i == 0 ? "the " : ", the ") + pins_text(device) + (i == 0 ? " has " : " ") +
            std::to_string(jedec_fuse_count(device)) + (i == 0 ? " fuses" : "");
  }
  return text;
}

// A field's value as the file writes it: "QF8466", "C0A01".
std::string field_value(const std::string& letters, long value) {
  // A checksum is written in hexadecimal and the other numbers in decimal, so the letter C alone
  // selects hex4. This lets a message quote the field just as it can be found in the file.
  return letters + (letters == "C" ? hex4(value) : std::to_string(value));
}

// The numbers are read by position, and the order depends on the kind. For a vector out of order
// they are the number met and then the number due, so 5 and 4 read "V field of vector 5 where
// vector 4 is due". For a wrong pin count they are the vector, the pins it holds and the pins of
// the device.
std::string vector_field_message(const VectorFieldError& e) {
  auto n = [&](size_t i) { return std::to_string(e.numbers[i]); };
  switch (e.kind) {
    case VectorFieldErrorKind::count_missing: return "QV field without a number";
    case VectorFieldErrorKind::number_missing: return "V field without a vector number";
    case VectorFieldErrorKind::number_out_of_order:
      return "V field of vector " + n(0) + " where vector " + n(1) + " is due";
    case VectorFieldErrorKind::value_bad: return "'" + e.text + "' in a V field is none of 0 1 X C H L N";
    case VectorFieldErrorKind::pin_count:
      return "V field of vector " + n(0) + " holds " + n(1) + " pins, the device has " + n(2);
    case VectorFieldErrorKind::count_differs: return "QV gives " + n(0) + " vectors, the file holds " + n(1);
    case VectorFieldErrorKind::count_absent: return "V fields without a QV field that counts them";
  }
  return "";
}

}  // namespace

// Here too the kind settles what text and numbers mean, and which of them must be filled. The
// kinds that name a device read it through a pointer, which therefore has to be set for them;
// other is read for one kind alone, the fuse count that belongs to the other device.
std::string jedec_error_message(const JedecError& e) {
  auto n = [&](size_t i) { return std::to_string(e.numbers[i]); };
  switch (e.kind) {
    case JedecErrorKind::number_too_large: return "the number " + e.text + " is too large for a fuse address or count";
    case JedecErrorKind::field_contradicts:
      return field_value(e.text, e.numbers[0]) + " contradicts " + field_value(e.text, e.numbers[1]) + " at line " +
             n(2);
    case JedecErrorKind::fuse_number_missing: return "L field without a fuse number";
    case JedecErrorKind::fuse_value_bad:
      return "'" + e.text + "' in the L field of fuse " + n(0) + " is no fuse value (0 or 1)";
    case JedecErrorKind::fuse_beyond_devices:
      return "fuse " + n(0) + " lies beyond the last fuse of either device (" + device_counts_text() + ")";
    case JedecErrorKind::fuse_set_twice: return "fuse " + n(0) + " is set a second time";
    // The letters are used three times to spell out both valid forms, so the text must be the
    // field's name without its value.
    case JedecErrorKind::bit_field_bad: return e.text + " field must be " + e.text + "0 or " + e.text + "1";
    case JedecErrorKind::count_missing: return e.text + " field without a number";
    case JedecErrorKind::checksum_field_bad: return "C field must be C and four hexadecimal digits";
    case JedecErrorKind::q_field_unknown: return "unknown Q field (QF, QP or QV expected)";
    case JedecErrorKind::field_unknown: return "a field beginning with '" + e.text + "' is no JEDEC field";
    case JedecErrorKind::no_field: return "the transmission holds no field";
    case JedecErrorKind::field_unclosed: return "the field before ETX has no closing '*'";
    case JedecErrorKind::transmission_checksum_missing:
      return "ETX must be followed by the four hexadecimal digits of the transmission checksum";
    case JedecErrorKind::transmission_checksum_wrong:
      // The first number is the checksum the file states and the second the one worked out from
      // its bytes. The fuse checksum further down keeps the same order, stated value first.
      return "transmission checksum " + hex4(e.numbers[0]) + " does not match the bytes from STX to ETX (" +
             hex4(e.numbers[1]) + ")";
    case JedecErrorKind::fuse_count_other_device:
      return "QF" + n(0) + " is the fuse count of the " + pins_text(*e.device) + ", not of the " + pins_text(*e.other);
    case JedecErrorKind::fuse_count_unknown:
      return "QF" + n(0) + " is the fuse count of neither device (" + device_counts_text() + ")";
    case JedecErrorKind::device_unknown:
      return "cannot tell the device: the file has no QF field and its fuse list ends at fuse " + n(0) + " (" +
             device_counts_text() + "); give the device with -d";
    case JedecErrorKind::fuse_beyond_device:
      return "fuse " + n(0) + " lies beyond the last fuse of the " + pins_text(*e.device) + " (" +
             std::to_string(jedec_fuse_count(*e.device)) + " fuses)";
    case JedecErrorKind::pin_count_mismatch: return "QP" + n(0) + " does not match the " + pins_text(*e.device);
    case JedecErrorKind::fuse_unset:
      return "fuse " + n(0) + " is set by no L field and there is no F field to give it a value";
    case JedecErrorKind::fuse_checksum_wrong:
      return "fuse checksum C" + hex4(e.numbers[0]) + " does not match the fuses (" + hex4(e.numbers[1]) + ")";
    case JedecErrorKind::no_transmission:
      return "no JEDEC transmission found: no STX and no " + std::string(own_file_device_field) +
             " line of the programs' own file";
    case JedecErrorKind::no_etx: return "the file ends before the ETX that closes the transmission";
    case JedecErrorKind::set_kinds_note_bad:
      // The sample note is produced by set_kinds_note from an empty fuse map rather than written
      // out here, so it follows the note's format and the number of sets of the device at hand.
      return "the note of the output sets' kinds must name every set of the " + pins_text(*e.device) +
             " in order, each COMBINATORIAL or REGISTERED, as in \"" + set_kinds_note(*e.device, FuseMap{}) + "\"";
    case JedecErrorKind::set_kinds_notes_differ:
      return "this note names other kinds of the output sets than the note at line " + n(0);
  }
  return "";
}

std::string dash_name_hint(const std::string& name) {
  // After "--" arguments are by custom no longer read as options, and with "./" in front the name
  // no longer begins with a dash. A file named -a is then written ./-a and still means the same
  // file.
  return "A file whose name begins with \"-\" goes after \"--\" or is written ./" + name;
}

std::string help_hint(const std::string& command) { return "Run \"" + command + " --help\" for more information."; }

std::string not_text_message(const NotText& at, const char* holder) {
  // A byte after the end mark may be an ordinary letter that is wrong only by its position, so
  // that form does not show the byte or use holder. The other form shows the byte and says which
  // sort it is, with NUL named separately from the control characters.
  std::string what = at.after_end ? "follows the Ctrl-Z that ends the text, after which only Ctrl-Z and NUL bytes "
                                    "may pad the file"
                                  : "is " + shown_message(std::string(1, static_cast<char>(at.byte))) +
                                        (at.byte == 0 ? " (NUL)" : " (a control character)") + "; " + holder +
                                        " holds only printable characters, blanks, TABs and line ends";
  return "this is not a text file: the byte at offset " + std::to_string(at.offset) + " " + what;
}

// "vector 3: /Y1, /Y2 are L, expected H; Q is unknown (X), expected L": the
// outputs of one vector grouped by the levels taken and expected, in column order.
std::string mismatch_message(const DiagnosticFacts& f) {
  // The numbers are laid out as the vector's number followed by a pair for each name, the level
  // taken and then the level expected. Name i has its pair at 1 + 2i and 2 + 2i, so three names
  // need seven numbers. said marks the names that an earlier group has already reported.
  std::vector<bool> said(f.names.size());
  std::string text = "vector " + std::to_string(f.numbers[0]) + ": ";
  for (size_t i = 0; i < f.names.size(); ++i) {
    if (said[i]) continue;
    long taken = f.numbers[1 + 2 * i];
    long expected = f.numbers[2 + 2 * i];
    std::vector<std::string> alike;
    // The search starts at i itself, so a group always holds at least the name that opened it.
    // Later names join when both levels agree, and they are marked so that the outer loop passes
    // over them.
    for (size_t j = i; j < f.names.size(); ++j) {
      if (said[j] || f.numbers[1 + 2 * j] != taken || f.numbers[2 + 2 * j] != expected) continue;
      said[j] = true;
      alike.push_back(f.names[j]);
    }
    auto level = static_cast<uint8_t>(taken);
    std::string what = level == level_unknown ? "unknown (X)" : std::string(1, level_char(level));
    // The first group is always opened at index 0, so any later index that gets here needs a
    // separator before its group.
    if (i > 0) text += "; ";
    text += comma_listed(alike) + (alike.size() == 1 ? " is " : " are ") + what + ", expected " +
            level_char(static_cast<uint8_t>(expected));
  }
  return text;
}

// Picks the sentence by kind and reads just the facts that the kind uses. Where a table, JEDEC,
// vector or synthesis fault is carried in found, it must hold the type belonging to that kind, and
// the matching function words it. The positions in names and numbers are likewise fixed for each
// kind.
std::string diagnostic_message(const Diagnostic& d) {
  const DiagnosticFacts& f = d.facts;
  switch (d.kind) {
    case DiagnosticKind::design_error:
    case DiagnosticKind::design_finding:
    case DiagnosticKind::design_text_cut:
    // Design diagnostics arrive with their sentence already made, so the text passes through
    // unchanged.
    case DiagnosticKind::design_not_text: return f.text;
    case DiagnosticKind::reported_line:
      return "the interactive programs report this error on line " + std::to_string(f.numbers[0]);
    case DiagnosticKind::table_fault: return table_fault_message(std::get<TableFault>(f.found));
    case DiagnosticKind::jedec_error: return jedec_error_message(std::get<JedecError>(f.found));
    case DiagnosticKind::vector_field_error: return vector_field_message(std::get<VectorFieldError>(f.found));
    case DiagnosticKind::table_missing: return f.text + " has no FUNCTION TABLE; give the vectors with --vectors FILE";
    case DiagnosticKind::table_no_vectors: return "the function table holds no vector, so it checks nothing";
    case DiagnosticKind::table_mismatch: return mismatch_message(f);
    case DiagnosticKind::table_no_clock:
      return "the design has registered outputs and no column of the table holds C: they stay unknown (X)";
    case DiagnosticKind::table_output_unchecked:
      // The number goes unmentioned, so the two forms carry the difference in grammar: "no vector
      // checks output Q0" for one name, "no vector checks the outputs Q0, Q1" for two.
      return plural(static_cast<long>(f.names.size()), "no vector checks output ", "no vector checks the outputs ") +
             comma_listed(f.names);
    case DiagnosticKind::table_output_undriven:
      return comma_listed(f.names) +
             plural(static_cast<long>(f.names.size()),
                    " is an output pin that no product term drives: its column holds the level it is expected to "
                    "show, not a level driven into it",
                    " are output pins that no product term drives: their columns hold the levels they are expected "
                    "to show, not levels driven into them");
    case DiagnosticKind::file_unreadable: return "cannot read " + f.text + ": " + f.other;
    case DiagnosticKind::file_read_refused: return "cannot read " + f.text + ": a read failed";
    case DiagnosticKind::file_too_large:
      return "cannot read " + f.text + ": it is larger than " + std::to_string(f.numbers[0]) + " bytes";
    case DiagnosticKind::output_unwritable: return f.text;
    case DiagnosticKind::output_not_nameable:
      return f.text + " is not a regular file in a directory of files: name the " + f.other + " with -o";
    case DiagnosticKind::overwrite_refused:
      // The first number is a flag that asks for the hint about -o. It may be left out altogether,
      // so the list is tested for being empty before its first element is read.
      return "refusing to overwrite " + f.text + " with " + f.other +
             (!f.numbers.empty() && f.numbers[0] != 0 ? "; name it with -o" : "");
    case DiagnosticKind::design_overwrite_refused:
      return "refusing to overwrite the design file " + f.text + " with " + f.other;
    case DiagnosticKind::table_overwrite_refused:
      return "refusing to overwrite the table file " + f.text + " with " + f.other;
    case DiagnosticKind::design_other_device:
      // The first number belongs to the design and the second to the other file. With 40 and 84
      // the sentence says that one is for the 40-pin device and the other a file for the 84-pin
      // device.
      return f.text + " is a design for the " + std::to_string(f.numbers[0]) + "-pin device, " + f.other +
             " a file for the " + std::to_string(f.numbers[1]) + "-pin device";
    case DiagnosticKind::design_fuses_differ: return f.text + " compiles to other fuses than " + f.other + " holds";
    case DiagnosticKind::jedec_set_kinds_differ:
      // The names are set in straight after "in this file", so each has to be a piece of a
      // sentence that says which kind a set is, and not a bare name.
      return "in this file " + comma_listed(f.names) + ", unlike in " + f.text + ": the file's kinds are simulated";
    case DiagnosticKind::design_names_may_differ:
      return f.text + " compiles to other fuses than " + f.other + " holds: its pin names may not fit the file";
    case DiagnosticKind::design_security_differs:
      // Both numbers are flags: the first says whether the design asks for the security fuse, the
      // second whether the other file has it blown. They are worded separately, so the sentence
      // fits a disagreement in either direction.
      return f.text + (f.numbers[0] != 0 ? " requests" : " does not request") + " the security fuse, which " + f.other +
             (f.numbers[1] != 0 ? " blows" : " leaves intact");
    case DiagnosticKind::vectors_left_out:
      return f.text + " holds " + std::to_string(f.numbers[0]) +
             " test vectors, which the standard file leaves out; zedrax build --test-vectors writes them";
    case DiagnosticKind::jedec_without_vectors:
      return f.text + " holds no test vectors (V fields); give them with --vectors FILE";
    case DiagnosticKind::output_for_several: return "-o names one file: with several designs use -o - or leave it out";
    case DiagnosticKind::option_for_one_design: return f.text + " takes a single design";
    case DiagnosticKind::options_name_one_file: return f.text + " and " + f.other + " name the same file";
    case DiagnosticKind::option_names_jedec_file: return f.text + " names the JEDEC file " + f.other;
    case DiagnosticKind::standard_output_shared:
      // With exactly two names "cannot both" reads naturally. Any other number takes the general
      // form, where and_listed joins the names, as in "only one of A, B and C can use standard
      // output".
      if (f.names.size() == 2) return f.names[0] + " and " + f.names[1] + " cannot both use standard output";
      return "only one of " + and_listed(f.names) + " can use standard output";
    case DiagnosticKind::designs_share_output:
      return f.names[0] + " and " + f.names[1] + " would both be built into " + f.text;
    case DiagnosticKind::report_letter_bad:
      return "--reports takes menu letters of " + f.text + ", not '" + f.other + "'";
    case DiagnosticKind::fill_without_table:
      return "--fill prints a table back; a JEDEC file's V fields are no table to print back";
    case DiagnosticKind::option_unknown: return "unknown option '" + f.text + "'";
    case DiagnosticKind::jedec_too_large:
      // The three numbers are in order the count of test vectors, the size in bytes that the file
      // would reach, and the largest size that can be read back.
      return "the standard file of " + f.text + " with its " + std::to_string(f.numbers[0]) +
             " test vectors would be " + std::to_string(f.numbers[1]) +
             " bytes, more than zedrax view and sim --jedec read (" + std::to_string(f.numbers[2]) +
             "): give fewer vectors";
    case DiagnosticKind::subcommand_missing: return "a subcommand is required: " + and_listed(f.names);
    case DiagnosticKind::subcommand_unknown:
      return "'" + f.text + "' is no subcommand; the subcommands are " + and_listed(f.names);
    case DiagnosticKind::argument_unexpected: return "unexpected argument '" + f.text + "'";
    case DiagnosticKind::option_repeated: return f.text + " is given more than once; give it once";
    case DiagnosticKind::option_needs_value: return f.text + " needs a value (" + f.other + ") after it";
    case DiagnosticKind::parse_failed: return f.text;
    case DiagnosticKind::standard_output_unwritable: return "cannot write to standard output";
    case DiagnosticKind::module_name_bad:
      return "--module: '" + f.text +
             "' is no Verilog identifier (letters, digits, _ and $, not a digit or $ first, not a word of the "
             "language)";
    case DiagnosticKind::set_kinds_unknown:
      return f.text + " does not say which output sets are registered (the " + std::to_string(f.numbers[0]) +
             "-pin file holds no bypass cells): give the design with --design";
    case DiagnosticKind::synth_refusal: return synth_error_message(std::get<SynthError>(f.found));
    // The prefix tells the reader where the message comes from when no file is attached to it.
    // With a file set, the text is passed on as it stands.
    case DiagnosticKind::yosys_message: return d.file.empty() ? "yosys: " + f.text : f.text;
  }
  return "";
}

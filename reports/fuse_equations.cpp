/*
 * Reads a fuse map back as equation text, followed by tables of the rows and columns it uses.
 * decode_fuse_equations does the decoding, and the text functions format its result, going back to
 * the fuse map for the set kinds and for the free rows of each pair. Rows and columns count from 1
 * in the code and from 0 in the text, hence the "- 1" wherever one is printed. A null `names` is
 * passed down as it is to the naming helpers.
 */
#include "reports/fuse_equations.h"

#include <algorithm>

#include "fuses/output_pairs.h"
#include "jedec/fuse_list.h"
#include "reports/pin_names.h"

namespace {

// The switch has no default, so a compiler can warn when a new kind is added; not_recorded breaks
// out to the final return.
const char* kind_text(OutputKind kind) {
  switch (kind) {
    case OutputKind::registered: return "registered";
    case OutputKind::combinatorial: return "combinatorial";
    case OutputKind::not_recorded: break;
  }
  return "registered or combinatorial not held in the file";
}

// A term without literals would come out as an empty string, so output_text handles that case
// before it calls this.
std::string term_text(const FuseTerm& term, const PinTable* names) {
  std::string text;
  for (const FuseLiteral& literal : term.literals) {
    if (!text.empty()) text += " * ";
    text += signal_name(names, literal.pin, literal.high);
  }
  return text;
}

// Compares neighbours only, so it relies on both literals of a pin standing next to each other in
// the term. Writing `i + 1 < size` keeps an empty term from wrapping the unsigned size. With no
// such pair the reason is empty.
std::string never_true_reason(const FuseTerm& term, const PinTable* names) {
  for (size_t i = 0; i + 1 < term.literals.size(); ++i) {
    if (term.literals[i].pin == term.literals[i + 1].pin)
      return listed_name(names, term.literals[i].pin) + " and " + signal_name(names, term.literals[i].pin, false);
  }
  return "";
}

void append_line(std::string& out, const std::string& line) { out.append(line).append("\n"); }

std::string header_text(const JedecContents& contents) {
  const DeviceProfile& device = *contents.device;
  std::string out;
  append_line(out, "Device: " + std::to_string(device.pin_count) + "-pin, part type " + device.part_type + ", " +
                       std::to_string(jedec_fuse_count(device)) + " fuses");
  append_line(out, contents.security ? "Security fuse: blown (G1): the device cannot be read back"
                                     : "Security fuse: not blown (G0)");
  // Stops before the set list: without known kinds, the bypass cells would be printed as if the
  // file had stated them. output_kind makes the same test.
  if (!contents.set_kinds_known) {
    append_line(out, "Output sets: the file holds no bypass fuses, so it does not say which are registered");
    return out;
  }
  append_line(out, "Output sets:");
  for (int set = 1; set <= device.output_set_count; ++set) {
    bool bypassed = output_set(contents.fuses, set).bypass;
    // Without bypass fuses in the list the kinds come from the file's note, which no programmer reads.
    const char* kind = device.jedec_bypass_line
                           ? (bypassed ? "combinatorial (bypass fuse blown)" : "registered (bypass fuse not blown)")
                           : (bypassed ? "combinatorial (by the file's note; a part programmed from the fuse list "
                                         "keeps it registered)"
                                       : "registered (by the file's note)");
    append_line(
        out, "  set " + std::to_string(set) + ", pins " + pin_runs(device.set_pins[set], pins_per_set) + ": " + kind);
  }
  return out;
}

// One output's block: a comment line, then the equation, one term per line, each
// followed by the row it comes from.
std::string output_text(const JedecContents& contents, const OutputTerms& output, const PinTable* names) {
  OutputKind kind = output_kind(contents, output.pin);
  std::string out = "; pin " + std::to_string(output.pin) + " " + listed_name(names, output.pin) + ": " +
                    kind_text(kind) + ", polarity fuse " + (output.polarity_blown ? "blown" : "not blown") + ", " +
                    std::to_string(output.terms.size()) +
                    (output.terms.size() == 1 ? " product term" : " product terms");
  // Adds just the line end, closing the comment line built above.
  append_line(out, "");
  // The polarity cell picks the form of the name: blown gives the pin-list form, intact its
  // complement.
  std::string output_name = signal_name(names, output.pin, output.polarity_blown);
  std::string lead = output_name + (kind == OutputKind::registered ? " := " : " = ");
  std::vector<std::string> lines;
  std::vector<std::string> notes;
  for (const FuseTerm& term : output.terms) {
    // A product of no literals is true, and so is the whole sum. The row becomes a comment and
    // stays out of `lines`, so the first term with literals still receives the lead.
    if (term.literals.empty()) {
      append_line(out,
                  "; row " + std::to_string(term.row - 1) + " connects no input: " + output_name + " is always true");
      continue;
    }
    // Later terms start with blanks and "+ " as wide as the lead. For "Q := " (5 characters) that
    // is 3 blanks and "+ ", which puts the plus under the equals sign and lines up the terms.
    lines.push_back((lines.empty() ? lead : std::string(lead.size() - 2, ' ') + "+ ") + term_text(term, names));
    std::string note = "; row " + std::to_string(term.row - 1);
    if (never_true(term)) note += ": never true (" + never_true_reason(term, names) + ")";
    notes.push_back(note);
  }
  // The notes share one column, so the widest line must be known before any is written; lines[i]
  // and notes[i] belong together.
  size_t width = 0;
  for (const std::string& line : lines) width = std::max(width, line.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    line.resize(width + 2, ' ');
    append_line(out, line + notes[i]);
  }
  return out;
}

std::string equations_text(const JedecContents& contents, const FuseEquations& equations, const PinTable* names) {
  std::string out;
  append_line(out, "Equations:");
  std::string idle;
  for (const OutputTerms& output : equations.outputs) {
    // An output without terms whose polarity fuse is blown still gets its own block, so that the
    // blown fuse shows in the text.
    if (output.terms.empty() && !output.polarity_blown) {
      idle += (idle.empty() ? "" : ", ") + std::to_string(output.pin) + " " + listed_name(names, output.pin);
      continue;
    }
    out += output_text(contents, output, names);
    append_line(out, "");
  }
  if (!idle.empty()) append_line(out, "; outputs without product terms: " + idle);
  return out;
}

int terms_of(const FuseEquations& equations, int pin) {
  for (const OutputTerms& output : equations.outputs) {
    if (output.pin == pin) return static_cast<int>(output.terms.size());
  }
  return 0;
}

std::string rows_text(const JedecContents& contents, const FuseEquations& equations) {
  const DeviceProfile& device = *contents.device;
  std::string out;
  append_line(out, "");
  append_line(out, "Rows used: " + std::to_string(equations.rows_used) + " of " + std::to_string(device.rows) +
                       " (rows and columns numbered from 0, as in the fuse plot)");
  for (int low = 1; low <= device.rows; low += rows_per_pair) {
    int pin = row_pair_first_pin(device, low);
    int used = 0;
    // Counts each row once, even when it feeds both outputs. The two term counts printed below can
    // therefore add up to more than the rows used, and a row feeding neither output is used
    // without appearing in them.
    for (int row : pair_rows(device, pin)) used += row_in_use(device, contents.fuses, row);
    int partner = device.pins[pin].partner;
    append_line(out, "  pins " + std::to_string(pin) + ", " + std::to_string(partner) + " (rows " +
                         std::to_string(low - 1) + "-" + std::to_string(low + rows_per_pair - 2) +
                         "): " + std::to_string(terms_of(equations, pin)) + " + " +
                         std::to_string(terms_of(equations, partner)) + " terms, " +
                         std::to_string(rows_per_pair - used) + " rows free");
  }
  if (!equations.rows_feeding_none.empty()) {
    std::string rows;
    for (int row : equations.rows_feeding_none) rows += (rows.empty() ? "" : ", ") + std::to_string(row - 1);
    append_line(out, "  rows that feed no output (both steering fuses blown): " + rows);
  }
  return out;
}

std::string columns_text(const JedecContents& contents, const FuseEquations& equations, const PinTable* names) {
  const DeviceProfile& device = *contents.device;
  std::string out;
  append_line(out, "Columns used: " + std::to_string(equations.columns_used) + " of " + std::to_string(device.columns));
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    // literal_column is asked only about pins that own an input column.
    if (!owns_input_column(device, pin)) continue;
    std::string used;
    for (bool high : {true, false}) {
      int column = literal_column(device, pin, high);
      if (!equations.column_used[column]) continue;
      used += (used.empty() ? "" : ", ") + signal_name(names, pin, high) + " in column " + std::to_string(column - 1);
    }
    if (!used.empty()) append_line(out, "  pin " + std::to_string(pin) + ": " + used);
  }
  return out;
}

}  // namespace

// Expects an output pin, because the set number from the pin's profile entry selects the bypass
// cell without a check here.
OutputKind output_kind(const JedecContents& contents, int pin) {
  if (!contents.set_kinds_known) return OutputKind::not_recorded;
  int set = contents.device->pins[pin].output_set;
  return output_set(contents.fuses, set).bypass ? OutputKind::combinatorial : OutputKind::registered;
}

// Works in two passes: over the rows for usage, then over the output pins for their terms. The set
// kinds are not part of the result; output_kind supplies them from the file's contents.
FuseEquations decode_fuse_equations(const DeviceProfile& device, const FuseMap& map) {
  FuseEquations equations;
  for (int row = 1; row <= device.rows; ++row) {
    if (!row_in_use(device, map, row)) continue;
    ++equations.rows_used;
    // Such a row still counts as used, and the columns it reads count too, although no output
    // receives its term.
    if (steering_blown(map, row, 1) && steering_blown(map, row, 2)) equations.rows_feeding_none.push_back(row);
    for (const FuseLiteral& literal : read_term(device, map, row).literals)
      equations.column_used[literal.column] = true;
  }
  // Adds up flags, so a column read by several rows counts once. Index 0 stays unused.
  for (int column = 1; column <= device.columns; ++column) equations.columns_used += equations.column_used[column];
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!is_output_pin(device, pin)) continue;
    OutputTerms output{pin, polarity_blown(map, pin), {}};
    // Goes by fill position k, not by row number, which gives the terms their promised order. A
    // row that feeds both outputs of its pair is read into each one's list.
    for (int k = 1; k <= rows_per_pair; ++k) {
      int row = term_row(device, pin, k);
      if (row_is_term_of(device, map, row, pin)) output.terms.push_back(read_term(device, map, row));
    }
    equations.outputs.push_back(std::move(output));
  }
  return equations;
}

// contents.device must be set, as it is dereferenced at once. Decoding happens once here and all
// sections share the result.
std::string fuse_equations_text(const JedecContents& contents, const PinTable* names) {
  FuseEquations equations = decode_fuse_equations(*contents.device, contents.fuses);
  return header_text(contents) + "\n" + equations_text(contents, equations, names) + rows_text(contents, equations) +
         columns_text(contents, equations, names);
}

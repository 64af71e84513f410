/*
 * Builds the English sentences for design errors, design warnings and failed reads or writes from
 * the facts handed in; it returns strings and prints nothing. For most errors error_message first
 * lets likely_cause search the stored text around the symbol for the mistake behind the symptom,
 * then falls back to a sentence for the kind. error_stored_place asks likely_cause again, so it
 * must get the same error and an unchanged run, or the place no longer fits the words.
 * warning_message joins three parts: the opening that around_stem fills in, the fixed words of
 * warning_stem, and the ending that around_stem returns.
 */
#include "cli/wording.h"

#include "cli/design_check.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "devices/known_devices.h"
#include "reports/pin_names.h"

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Only a count of exactly 1 takes the singular, so 0 gives "0 lines". Both forms are passed whole
// because some callers put a verb in them, such as "mark was" and "marks were".
std::string counted(int count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    // The separator is chosen before an item is added: nothing before the first, " and " before
    // the last, a comma otherwise. With two items the second is already the last, so no comma
    // appears.
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// Takes its text by value and changes that copy, so heading_in_lower_case can still compare the
// word as it was written with its capitals.
std::string upper_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), upper_ascii);
  return text;
}

// The part type is copied as exactly five characters, here and in the other messages that quote
// one, so the text does not depend on an end mark after it.
std::string device_name(const DeviceProfile& device) {
  return "the " + std::to_string(device.pin_count) + "-pin device (part type " + std::string(device.part_type, 5) + ")";
}

// "pin 17 (Q0)", or "pin 17" when the pin list gave it no visible name.
std::string pin_name(const DesignState& run, int pin) {
  // The leading :: picks the function declared outside this unnamed namespace, which looks a name
  // up in the pin table. The function defined here has the same name but takes the whole run and
  // adds the word "pin" and the number.
  std::string name = ::pin_name(run.pins, pin);
  return "pin " + std::to_string(pin) + (name.empty() ? "" : " (" + name + ")");
}

// Goes through the device table at each call, so a device added there shows up in the message
// without a change here. The last one is joined with "or", since the reader has to pick one of
// them.
std::string known_part_types() {
  std::string list;
  for (int i = 0; i < known_device_count; ++i) {
    const DeviceProfile& device = *known_device(i);
    if (i > 0) list += i + 1 == known_device_count ? " or " : ", ";
    list += std::string(device.part_type, 5) + " (" + std::to_string(device.pin_count) + " pins)";
  }
  return list;
}

// The pins that got a name before the text ended inside the pin list.
int named_pins(const DeviceProfile& device, const DesignState& run) {
  // Pins are numbered from 1 and the loop stops at the first blank name, so the pin it stops at is
  // one past the count. With names on pins 1 to 12 and pin 13 blank it returns 12; with no name at
  // all it returns 0, and with a full list the device's pin count. A name standing after a blank
  // one is not counted.
  int pin = 1;
  while (pin <= device.pin_count && !trimmed(run.pins.pins[pin].name).empty()) ++pin;
  return pin - 1;
}

// What the stored text shows around the symbol an error is about.
struct Surroundings {
  std::string written;   // the symbol's characters on its line, as stored
  char before = 0;       // the character before it, blanks, line ends, cut comments and colons passed over; 0: none
  char after = 0;        // the same after it
  bool runs_on = false;  // a comment touches it, so that it runs on into the next line
};

// Passing over the colon lets ":=" be seen as "=" and ":+:" as "+", so the tests in likely_cause
// need one character for both spellings. The ";" is what remains in the stored text of a comment
// that was cut.
bool passed_between(char c) { return c == ' ' || c == ';' || c == ':'; }

Surroundings surroundings(const DesignText& text, const TextPlace& place) {
  Surroundings s;
  if (place.line == 0 || place.line > text.line_count) return s;
  // Columns count from 1 and line_start is an index into chars, hence the 1 taken off: column 1 is
  // the line's first character. The end is held to char_count so that a long symbol at the end of
  // the text is not read past what is stored.
  int first = text.line_start[place.line] + place.column - 1;
  int end = std::min(first + place.length, text.char_count);
  s.written.assign(text.chars + first, text.chars + end);
  // A ";" right after it, and the next line begins with no blank: the scanner
  // went on into that line (the stored ";" is followed by the line's closing blank).
  s.runs_on = end + 2 < text.char_count && text.chars[end] == ';' && text.chars[end + 2] != ' ';
  // Both walks run over the whole stored text and not just the symbol's line, because an equation
  // may go on over several lines. A "+" that ends one line is therefore found as the character
  // before the first symbol of the next. Each walk stops at its first hit, and the field stays 0
  // when the text runs out.
  for (int i = first - 1; i >= 0 && s.before == 0; --i) {
    if (!passed_between(text.chars[i])) s.before = text.chars[i];
  }
  for (int i = end; i < text.char_count && s.after == 0; ++i) {
    if (!passed_between(text.chars[i])) s.after = text.chars[i];
  }
  return s;
}

// A heading word written in lower case: the loader knows the headings in capitals only.
std::string heading_in_lower_case(const std::string& written) {
  // The first comparison leaves out a word already in capitals, so a hit means that case alone is
  // wrong; "Description" and "description" both count. The second heading has two words, but a
  // symbol holds just the first, so FUNCTION is tested and the full heading is returned for the
  // message.
  if (written != "DESCRIPTION" && upper_case(written) == "DESCRIPTION") return "DESCRIPTION";
  if (written != "FUNCTION" && upper_case(written) == "FUNCTION") return "FUNCTION TABLE";
  return "";
}

// Characters that a reader takes one for the other.
bool look_alike(char a, char b) {
  for (const char* pair : {"O0", "I1", "l1", "S5", "B8", "Z2"}) {
    if ((a == pair[0] && b == pair[1]) || (a == pair[1] && b == pair[0])) return true;
  }
  return false;
}

// What a symbol that names no pin most likely is: a "(" taken into a name, or
// a pin's name in another case.
std::string symbol_hint(const DesignError& e, const DeviceProfile* device, const DesignState& run) {
  // Tested first because a name holding "(" cannot be mended by proposing a pin name. It is also
  // the one hint that needs no device: with a null device both loops below end at once and the
  // result is empty.
  if (trimmed(e.symbol).find('(') != std::string::npos) {
    return " (\"(\" became part of the name: terms cannot be grouped, multiply them out)";
  }
  for (int pin = 1; device != nullptr && pin <= device->pin_count; ++pin) {
    const char* name = run.pins.pins[pin].name;
    // Compares the full 8 characters of both name fields, so the blanks that fill a short name
    // have to match as well and Q1 is not taken for Q10. The symbol is already known to name no
    // pin, so equality here means that the case differs.
    if (std::equal(e.symbol, e.symbol + 8, name, [](char a, char b) { return upper_ascii(a) == upper_ascii(b); })) {
      return " (pin " + std::to_string(pin) + " is " + trimmed(run.pins.pins[pin].name) +
             ": upper and lower case differ)";
    }
  }
  // A name one character off a pin's, when just one pin's is: first by
  // characters that look alike (QO for Q0), then by any one character.
  for (bool alike_only : {true, false}) {
    // Each round starts afresh, with near at 0 for no candidate yet. The first round admits
    // look-alike characters only. If it finds two different names, the second round meets both of
    // them again and also gives no hint, so an ambiguous symbol never leads to a guess.
    int near = 0;
    bool several = false;
    for (int pin = 1; device != nullptr && pin <= device->pin_count; ++pin) {
      const auto& name = run.pins.pins[pin].name;
      // Names of one character are left out, since each would be one character away from any other
      // such name. Lengths must agree too, so a character added or left out is not treated as a
      // slip.
      if (trimmed(name).size() < 2 || trimmed(name).size() != trimmed(e.symbol).size()) continue;
      int differ = 0;
      bool alike = true;
      // Counts the places that differ over the 8 characters. For QO against Q0 just the second
      // place differs, and O and 0 look alike, so the name passes in the first round. QA against
      // Q0 also differs in one place, but it passes only in the second round.
      for (int i = 0; i < 8; ++i) {
        if (e.symbol[i] == name[i]) continue;
        ++differ;
        alike = alike && look_alike(e.symbol[i], name[i]);
      }
      if (differ != 1 || (alike_only && !alike)) continue;
      // The names themselves are compared and not the pin numbers, so one name given to two pins
      // still counts as a single candidate. The pin reported is then the last one that bears it.
      several = several || (near != 0 && std::memcmp(run.pins.pins[near].name, name, 8) != 0);
      near = pin;
    }
    if (near != 0 && !several) {
      return " (did you mean " + trimmed(run.pins.pins[near].name) + ", pin " + std::to_string(near) + "?)";
    }
  }
  return "";
}

// That the pin list, up to the equations, is as long as the other device's,
// whose part type the header then wants; empty when it is not.
std::string other_device_text(const DeviceProfile& device, const DesignState& run) {
  ShortPinList list = short_pin_list(device, run.text);
  for (int i = 0; i < known_device_count; ++i) {
    const DeviceProfile& other = *known_device(i);
    // The chosen device is recognised by its address, so the reference passed in must be to an
    // entry of the known devices. A list of exactly 40 names under a header for the 84-pin device
    // matches the 40-pin entry, and the message then gives both part types.
    if (&other == &device || list.names != other.pin_count) continue;
    return ": the pin list holds " + std::to_string(list.names) + " names, as one for the " +
           std::to_string(other.pin_count) + "-pin device does, whose part type is " + std::string(other.part_type, 5) +
           ", not " + std::string(device.part_type, 5);
  }
  return "";
}

// " (line 6 holds fewer names than the others)", when one line of the pin list
// does; before that, that the list is the other device's.
std::string fewer_names_text(const DeviceProfile& device, const DesignState& run) {
  std::string other = other_device_text(device, run);
  if (!other.empty()) return other;
  ShortPinList list = short_pin_list(device, run.text);
  return list.line == 0 ? "" : " (line " + std::to_string(list.line) + " holds fewer names than the others)";
}

// Words a wrong part type for two situations: a null device means that the header names no known
// device, a given one that the header disagrees with the device chosen by -d. The leading blank is
// tested before either, because the five characters quoted as found would then be shifted and
// would hide the real slip.
std::string part_type_message(const DeviceProfile* device, const DesignState& run) {
  const DesignHeader& header = run.header;
  std::string found = "'" + std::string(header.part_type, 5) + "'";
  if (header.part_type[0] == ' ') {
    std::string family(header.family_code, 3);
    std::string examples;
    for (int i = 0; i < known_device_count; ++i) {
      const DeviceProfile& known = *known_device(i);
      // When a device was chosen, its part type is the only useful example; otherwise those of all
      // known devices are shown, joined with "or". The family word is put in front as it stands in
      // the header, to show the two written together.
      if (device != nullptr && device != &known) continue;
      examples += (examples.empty() ? "" : " or ") + family + std::string(known.part_type, 5);
    }
    return "a blank stands where the part type begins: the part type follows the family word " + family +
           " directly, in columns 4 to 8 (as in " + examples + ")";
  }
  if (device == nullptr) return "part type " + found + " names no known device; expected " + known_part_types();
  return "part type " + found + " is not that of " + device_name(*device) + ", which -d chose";
}

// The next equation's output read as a literal of the equation before, which
// ends in the operator `before` ("+", "*") or has nothing after its "=".
std::string output_as_literal(const std::string& output, char before) {
  // An "=" as the operator stands for an equation with no terms at all, and surroundings reports
  // ":=" as "=" too. With output Q1 and a "+" before it the result begins: the equation before Q1
  // ends in "+", so Q1, the output of the next equation, is read as its literal.
  std::string ends = before == '=' ? "has nothing after its \"=\"" : "ends in \"" + std::string(1, before) + "\"";
  std::string fix = before == '=' ? "write its terms after the \"=\""
                                  : "remove the \"" + std::string(1, before) + "\" or write what follows it";
  return "the equation before " + output + " " + ends + ", so " + output + ", " +
         warning_stem(WarningKind::output_as_literal) + ": " + fix;
}

// What the text most likely holds, where the compiler's own reading only meets
// a symptom, and where it stands when that is not the error's symbol.
struct Cause {
  std::string text;  // empty when no likely cause applies
  TextPlace stored;  // line 0: the error's own place
};

// The refinements of the symbol errors.
Cause likely_cause(const DesignError& e, const DesignState& run) {
  // The tests run in a fixed order and the first that applies gives the text. Those for headings
  // and for a touching comment come first and hold for any kind of error, because the symbol
  // itself was then misread and the kind says little. The tests after them each depend on the
  // kind.
  Surroundings s = surroundings(run.text, e.stored);
  std::string symbol = trimmed(e.symbol);
  std::string heading = heading_in_lower_case(s.written);
  if (!heading.empty()) {
    return {"headings are written in capitals: " + quoted(s.written) + " is read as a symbol of the equations; write " +
                heading,
            {}};
  }
  // Stored with its blanks collapsed, a line that reads FUNCTION TABLE there
  // and ended no equations was written with more than one blank (or a TAB).
  if (s.written == "FUNCTION" && e.stored.column == 1 &&
      std::string_view(stored_line(run.text, e.stored.line), static_cast<size_t>(run.text.line_length[e.stored.line]))
              .substr(0, 14) == "FUNCTION TABLE") {
    return {
        "a heading is written FUNCTION TABLE, with one blank between the words: this FUNCTION is read as a "
        "symbol of the equations",
        {}};
  }
  // The two names differ here: written is the part on the symbol's own line, symbol the joined
  // name that the scanner made. AB directly followed by a comment, with CD at the start of the
  // next line, gives AB as written and ABCD as the symbol.
  if (s.runs_on) {
    return {"the comment touches " + s.written + ", so the name runs on into the next line as " + symbol +
                ": put a blank before the \";\"",
            {}};
  }
  // These two kinds arise when a symbol is read as an input to a term. If an "=" comes right after
  // it, the symbol is the output of an equation, and the operator left open before it is the real
  // mistake.
  bool literal_kind = e.kind == DesignErrorKind::feedback_blocked || e.kind == DesignErrorKind::invalid_input_pin;
  if (literal_kind && s.after == '=') return {output_as_literal(s.written, s.before), {}};
  // A symbol after "+" would normally be joined to the sum, so being misplaced there means that
  // the equation had no product term left to give it. That makes it the start of the 17th term.
  if (e.kind == DesignErrorKind::misplaced_symbol && s.before == '+') {
    return {s.written + " begins the 17th product term of " + pin_name(run, e.pin) +
                ": one equation holds at most 16 product terms",
            {}};
  }
  if (e.kind == DesignErrorKind::misplaced_symbol && s.before == '(') {
    return {"an enable clause needs a word before its \"(\", such as IF: without one the \"(\" joins " + s.written +
                " to the equation before, where it makes no sense",
            {}};
  }
  if (e.kind == DesignErrorKind::too_many_terms && e.stored.line != 0) {
    // The line is copied by its stored length because it lies inside the longer design text and is
    // not taken to end in a NUL.
    const char* line = stored_line(run.text, e.stored.line);
    std::string text(line, static_cast<size_t>(run.text.line_length[e.stored.line]));
    size_t paren = text.find('(');
    size_t equal = text.find('=');
    // The comparisons rely on npos being larger than any position. A line without "(" fails the
    // first test; the second rejects a line without "="; a ")" that is not found counts as lying
    // after the "=". In "IF (A = B" the "(" is at 3 and the "=" at 6, and no ")" is found, so the
    // test holds.
    if (paren < equal && equal != std::string::npos && text.find(')', paren) > equal) {
      // This is the one cause with a place of its own: the message has to point at the open "("
      // and not at the symbol where the terms ran out. The column is the index plus 1, so index 3
      // becomes column 4.
      return {
          "the enable clause opened here has no \")\" before the \"=\": its terms are read again for each "
          "equation until the output pair of " +
              pin_name(run, e.pin) + " holds more than 16 product terms",
          TextPlace{e.stored.line, static_cast<int>(paren) + 1, 1}};
    }
    // Two "=" on one line: each equation's terms are read again from the line's first "=".
    size_t second = equal == std::string::npos ? equal : text.find('=', equal + 1);
    // A ":=" holds a single "=", so one registered equation does not count as two. In "Q0 = A Q1 =
    // B" the marks stand at 3 and 10, and the second one shows that another equation shares the
    // line.
    if (second != std::string::npos) {
      return {
          "two equations stand on one line: the compiler reads a line's terms from its first \"=\" for every "
          "equation on it, until the output pair of " +
              pin_name(run, e.pin) + " holds more than 16 product terms; put each equation on a line of its own",
          {}};
    }
  }
  return {};
}

}  // namespace

std::string error_message(const DesignError& e, const DeviceProfile* device, const DesignState& run) {
  std::string symbol = trimmed(e.symbol);
  // The two header kinds have to be answered before the device is dereferenced below, because a
  // header that names no known device leaves it null. They concern the header and not a symbol, so
  // they also skip the search for a likely cause.
  if (e.kind == DesignErrorKind::header_incomplete) return "the file ends before its four header lines are complete";
  if (e.kind == DesignErrorKind::wrong_part_type) return part_type_message(device, run);
  Cause cause = likely_cause(e, run);
  if (!cause.text.empty()) return cause.text;
  const DeviceProfile& d = *device;
  // There is no default case, so a compiler that warns about unhandled enum values can point here
  // when a new kind is added without words.
  switch (e.kind) {
    case DesignErrorKind::header_incomplete:
    case DesignErrorKind::wrong_part_type: break;
    case DesignErrorKind::short_pin_list:
      // The pin list falls short in two ways. Either the text ended within it, and the names read
      // so far are counted, or an operator after a name showed that the equations had already
      // begun. In the second case the hint names the other device or the line that looks short.
      return "fewer than " + std::to_string(d.pin_count) + " pin names in the pin list: " +
             (run.scan.cursor.ended ? "the design ends after " + std::to_string(named_pins(d, run)) + " of them" +
                                          other_device_text(d, run)
                                    : "the last name taken is followed by an operator" + fewer_names_text(d, run));
    case DesignErrorKind::unknown_symbol:
      // An empty symbol means that the scanner found nothing more to read, so there is no name to
      // quote or to look up in the pin list.
      if (symbol.empty()) return "the text ends where a literal is expected";
      return symbol + " is not a pin name" + symbol_hint(e, device, run);
    case DesignErrorKind::misplaced_symbol:
      return symbol + " neither starts a new equation nor is joined to the terms before it by + or *";
    case DesignErrorKind::invalid_output_pin:
      return symbol + " is pin " + std::to_string(e.pin) + ", which is not an output of " + device_name(d);
    case DesignErrorKind::invalid_input_pin:
      return symbol + " is pin " + std::to_string(e.pin) + ", which cannot feed a product term in " + device_name(d);
    case DesignErrorKind::too_many_terms:
      return "too many product terms for the output pair of " + pin_name(run, e.pin) + ": " + std::to_string(e.count) +
             ", at most 16 for both outputs together";
    case DesignErrorKind::cannot_be_bypassed:
      return "output " + pin_name(run, e.pin) +
             " cannot be combinatorial (=): an output of its set is already registered (:=)";
    case DesignErrorKind::used_in_feedback:
      return "output " + pin_name(run, e.pin) +
             " cannot be combinatorial (=): it is already used as an input, and a combinatorial output has no feedback";
    case DesignErrorKind::cannot_be_registered:
      return "output " + pin_name(run, e.pin) +
             " cannot be registered (:=): an output of its set is already combinatorial (=)";
    case DesignErrorKind::feedback_blocked:
      return pin_name(run, e.pin) +
             " cannot be used as an input: its output set is combinatorial (=) and has no feedback";
  }
  // The two kinds that break out of the switch have returned before it, so this line just
  // completes the function.
  return "";
}

TextPlace error_stored_place(const DesignError& error, const DesignState& run) {
  Cause cause = likely_cause(error, run);
  return cause.stored.line != 0 ? cause.stored : error.stored;
}

namespace {

std::string never_compiled(int marks) {
  if (marks == 0) return "no \"=\" mark follows";
  return counted(marks, "further \"=\" mark was", "further \"=\" marks were") + " never compiled";
}

// Which of the `rows` terms already written an equation of `terms` terms overwrites.
std::string overwritten(int terms, int rows) {
  // The new equation starts at the first row, so it covers as many old rows as it has terms, and
  // no more than there are. With 5 rows written, 3 new terms give "the first 3 of the 5 product
  // terms", while 5 or more give "all 5 product terms".
  if (terms >= rows) return rows == 1 ? "the product term" : "all " + std::to_string(rows) + " product terms";
  std::string first = terms == 1 ? "the first" : "the first " + std::to_string(terms);
  return first + " of the " + std::to_string(rows) + " product terms";
}

// The limit passed and by how much: "350 lines, and the design's body has 352 (2 too many)".
std::string limit_passed(const WarningFacts& f) {
  // The facts hold the limit and the excess, and the total is their sum: 350 and 2 give 352. The
  // text begins with the bare number because both callers put it after the words "holds at most".
  std::string unit = f.by_lines ? "lines" : "characters";
  std::string has = f.by_lines ? "has " : "stores ";
  return std::to_string(f.limit) + " " + unit + ", and the design's body " + has + std::to_string(f.limit + f.over) +
         " (" + std::to_string(f.over) + " too many)";
}

}  // namespace

// Each text is a fragment that warning_message sets between the two parts from around_stem. A
// change of wording here has to be read together with the case of the same kind there, or the
// sentence no longer joins up.
const char* warning_stem(WarningKind kind) {
  switch (kind) {
    case WarningKind::not_compiled: return "so no equation is compiled and every fuse stays intact";
    case WarningKind::compilation_ended: return "compilation ends here, and the interactive programs say nothing";
    case WarningKind::equations_after_end: return "the equations end at";
    case WarningKind::line_cut: return "only the first 79 columns of a line are read";
    case WarningKind::line_unended: return "this last line has no line end and is not read";
    case WarningKind::text_not_stored: return "are not read: the stored design text holds at most";
    case WarningKind::output_rewritten: return "this equation starts again at its first row and overwrites";
    case WarningKind::pin_name_repeated: return "every use of it means pin";
    case WarningKind::names_after_pins: return "passed over: the pin list has";
    case WarningKind::pin_list_overrun: return "the pin list runs into the equations";
    case WarningKind::text_passed_over: return "text between equations is passed over and not compiled";
    case WarningKind::paren_in_symbol: return "became part of the symbol";
    case WarningKind::skip_after_paren: return "closes no enable clause: the compiler skips from it to the next";
    case WarningKind::output_as_literal: return "the output of the next equation, is read as its literal";
    case WarningKind::feedback_before_bypass: return "but a later equation makes its output set combinatorial";
    case WarningKind::term_never_true: return "can never be true: it holds both";
    case WarningKind::term_repeated: return "repeats its product term";
    case WarningKind::sec_in_word: return "blows the security fuse";
    case WarningKind::significant_match: return "is taken as pin";
    case WarningKind::names_alike: return "cannot be told apart";
    case WarningKind::bypass_not_in_file: return "but the JEDEC file's fuse list holds no bypass fuses";
    case WarningKind::xor_read_as_or: return "\":+:\" is read as \"+\"";
    case WarningKind::enable_clause_ored: return "the enable clause is ORed into";
    case WarningKind::security_blown: return "the security fuse is blown";
  }
  return "";
}

namespace {

std::string kept_part(const std::string& kept) {
  return "only the last 8 characters of a name count, and both end in " + quoted(kept);
}

// What a finding says around its kind's stem.
std::string around_stem(const DesignWarning& w, const DeviceProfile* device, const DesignState& run,
                        std::string& before) {
  // What a fact means depends on the kind: count is a number of "=" marks for one and a number of
  // pin names for another. A kind that leaves before untouched has a message that begins with its
  // stem.
  const WarningFacts& f = w.facts;
  switch (w.kind) {
    case WarningKind::not_compiled:
      before = "the family word begins with \"H\", ";
      return ", though the equations hold " + counted(f.count, "\"=\" mark", "\"=\" marks");
    case WarningKind::compilation_ended:
      // The error that ended the compilation is worded by error_message within this sentence, so
      // this kind must come with its end fact set, and with a device unless that error is about
      // the header.
      return ": " + error_message(*f.end, device, run) + ", and an error on " + f.end_line +
             " ends the equations silently; " + never_compiled(f.count);
    case WarningKind::equations_after_end: return " " + f.end_line + "; " + never_compiled(f.count);
    case WarningKind::line_cut: return "; " + quoted(f.text) + " is lost";
    case WarningKind::line_unended: return ": " + quoted(f.text);
    case WarningKind::text_not_stored:
      before = "this line and every line after it (" + counted(f.count, "line", "lines") + ") ";
      return " " + limit_passed(f);
    case WarningKind::output_rewritten:
      before = f.name + " is already written at line " + std::to_string(f.line) + ": ";
      // Here term is the number of terms in the new equation and other the number of rows already
      // written. With 2 and 3 the sentence says that it overwrites the first 2 of the 3 product
      // terms written there.
      return " " + overwritten(f.term, f.other) + " written there, while the term count goes on (" +
             std::to_string(f.count) + " counted for " + f.name + ")";
    case WarningKind::pin_name_repeated: {
      std::vector<std::string> pins;
      for (int pin : f.numbers) pins.push_back(std::to_string(pin));
      before = quoted(f.name) + " is the name of pins " + listed(pins) + " in the pin list; ";
      return " " + std::to_string(f.pin);
    }
    case WarningKind::names_after_pins: {
      std::vector<std::string> names;
      for (const std::string& name : f.names) names.push_back(quoted(name));
      bool one = names.size() == 1;
      // For this kind pin is the device's pin count and so also the number of the last pin, whose
      // name is quoted at the end. With 42 names for 40 pins the surplus is 2. The singular
      // wording goes by the number of surplus names listed.
      int extra = f.count - f.pin;
      before = listed(names) + " after the " + std::to_string(f.pin) + "th pin name " + (one ? "is " : "are ");
      return " " + std::to_string(f.count) + " names, " + (one ? "one" : std::to_string(extra)) +
             " more than the device's " + std::to_string(f.pin) + " pins; if " +
             (one ? "a name too many stands" : "names too many stand") + " in it, every name after " +
             (one ? "that one" : "them") + " stands on another pin than meant (pin " + std::to_string(f.pin) + " is " +
             quoted(f.name) + ")";
    }
    case WarningKind::pin_list_overrun:
      before = quoted(f.name) + ", taken as the name of pin " + std::to_string(f.pin) + ", is followed by " +
               quoted(f.text) + ": ";
      // Here count is the number of names the device needs and pin the last one taken before an
      // operator was met. With 40 and 37, the 3 names for pins 38 to 40 were taken out of the
      // equations.
      return "; it holds fewer than " + std::to_string(f.count) + " names, and " +
             counted(f.count - f.pin, "name", "names") + " after it became pin names" +
             (f.line != 0 ? " (line " + std::to_string(f.line) + " holds fewer names than the others)" : "");
    case WarningKind::text_passed_over: {
      std::vector<std::string> items;
      for (char mark : f.text) items.push_back(quoted(std::string(1, mark)));
      if (!f.names.empty())
        items.push_back((f.names.size() == 1 ? "the pin name " : "the pin names ") + listed(f.names));
      return ", though it holds " + listed(items);
    }
    case WarningKind::paren_in_symbol:
      before = "\"(\" ";
      return " " + quoted(f.name) + ": only an enable clause on the line of its equation's \"=\" opens with \"(\"";
    case WarningKind::skip_after_paren:
      before = "\")\" ";
      if (f.line == 0) return " \"=\", but none follows: compilation ends here";
      return " \"=\", on line " + std::to_string(f.line) + ", passing over " + quoted(f.text) +
             ", and compiles the terms after that \"=\" into " + f.name;
    case WarningKind::output_as_literal: break;  // worded as the error of the same text
    case WarningKind::feedback_before_bypass:
      before = f.name + " is used as an input here, ";
      return ": the \"=\" of " + f.text + " at line " + std::to_string(f.line) +
             "; a combinatorial set has no feedback, so this literal reads no output";
    case WarningKind::term_never_true:
      before = "product term " + std::to_string(f.term) + " of " + f.name + " ";
      return " " + listed(f.names);
    case WarningKind::term_repeated:
      before = "product term " + std::to_string(f.term) + " of " + f.name + " ";
      return " " + std::to_string(f.other);
    case WarningKind::sec_in_word:
      before = "\"SEC\" inside the word " + quoted(f.name) + " ";
      return ": only SEC, SECURE or SECURITY in header line 1 is meant to; write the word in lower case or keep its "
             "S, E and C apart otherwise";
    case WarningKind::significant_match:
      before = quoted(f.name) + " ";
      return " " + std::to_string(f.pin) + " (" + f.text + "): " + kept_part(f.kept);
    case WarningKind::names_alike:
      before = "the names of " + listed(f.names) + " ";
      return ": " + kept_part(f.kept) + "; every use of either means pin " + std::to_string(f.pin);
    case WarningKind::bypass_not_in_file:
      before = listed(f.names) + (f.names.size() == 1 ? " is" : " are") + " combinatorial (\"=\" here), ";
      return std::string(": a part programmed from it keeps ") + (f.names.size() == 1 ? "that set" : "those sets") +
             " registered (the file names the kinds in a note, which programmers do not read)";
    case WarningKind::xor_read_as_or:
      return ": the terms on both sides are ORed into " + f.name +
             "; the language has no exclusive OR, so write it as a sum (A * /B + /A * B)";
    case WarningKind::enable_clause_ored:
      return " " + f.name +
             ": its terms are more product terms of the sum, ahead of the equation's; it enables "
             "nothing (the outputs have no enable)";
    case WarningKind::security_blown: return ": header line 1 holds \"SEC\" (in " + quoted(f.name) + ")";
  }
  return "";
}

}  // namespace

std::string warning_message(const DesignWarning& warning, const DeviceProfile* device, const DesignState& run) {
  const WarningFacts& f = warning.facts;
  // This kind has no case of its own in around_stem, because its sentence is shared with the error
  // of the same cause. An empty text stands for an equation with nothing after its "=".
  if (warning.kind == WarningKind::output_as_literal)
    return output_as_literal(f.name, f.text.empty() ? '=' : f.text[0]);
  std::string before;
  // The call stands in a statement of its own because it also fills before. Inside the sum below,
  // C++ would be free to read before while it is still empty.
  std::string after = around_stem(warning, device, run, before);
  return before + warning_stem(warning.kind) + after;
}

std::string text_cut_message(const WarningFacts& limit, int last_line_read) {
  return "the design is read only up to line " + std::to_string(last_line_read) +
         ", and no FUNCTION TABLE or DESCRIPTION line before it ends the equations: the stored design text holds at "
         "most " +
         limit_passed(limit);
}

// Both switches pick words by kind, and the stream's name is then set into the sentence for the
// failure. The name starts as an empty string so that the pointer is valid whatever the switch
// does.
std::string record_end_message(const RecordEnd& end) {
  const char* stream = "";
  switch (end.stream) {
    case RecordStream::console_input: stream = "standard input"; break;
    case RecordStream::console_output: stream = "standard output"; break;
    case RecordStream::design_file: stream = "the design file"; break;
    case RecordStream::output_file: stream = "the output file"; break;
  }
  std::string text;
  switch (end.failure) {
    case RecordFailure::end_of_input: text = std::string(stream) + " ended"; break;
    case RecordFailure::read_refused: text = std::string("a read of ") + stream + " was refused"; break;
    case RecordFailure::write_refused: text = std::string("a write to ") + stream + " was refused"; break;
  }
  // An error number of 0 means that the system gave no reason, as at a plain end of input, and
  // nothing is added. The text from strerror is copied into the message at once, since a later
  // call may overwrite it.
  if (end.error_number != 0) text += std::string(": ") + std::strerror(end.error_number);
  return text;
}

#include "cli/design_check.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "base/ascii.h"
#include "frontend/symbol_reader.h"
#include "reports/pin_names.h"

namespace {

// The design file's four header lines are not stored: stored line n is file line n + 4.
constexpr int header_lines = 4;
// A body line keeps columns 1-79; column 80 and everything after it are never stored.
constexpr int kept_columns = 79;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A literal or output as written: its name, with the inversion mark when it had one.
std::string as_written(const NameEntry& symbol) {
  std::string text = symbol.polarity ? "" : "/";
  return text.append(trimmed(symbol.name));
}

std::string counted(int count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

bool is_blank_like(char c) { return c == ' ' || c == '\t' || c == '\f'; }

// The stored line that holds position `index`.
int line_of(const DesignText& text, int index) {
  const int* first = text.line_start + 1;
  const int* last = text.line_start + 1 + text.line_count;
  return static_cast<int>(std::upper_bound(first, last, index) - first);
}

// The position of a symbol's last character, found from the position of the
// character that ended it: between the two the scanner passes over only blanks,
// line ends, colons and the plus of ':+:'.
int symbol_end(const DesignText& text, int after) {
  int i = after - 1;
  while (i > 0 && (text.chars[i] == ' ' || text.chars[i] == ';' || text.chars[i] == ':' || text.chars[i] == '+')) --i;
  return std::max(i, 0);
}

int symbol_line(const DesignText& text, int after) { return line_of(text, symbol_end(text, after)); }

Severity severity_of(WarningKind kind) {
  switch (kind) {
    case WarningKind::compilation_ended:
    case WarningKind::equations_after_end:
    case WarningKind::line_cut:
    case WarningKind::line_unended:
    case WarningKind::output_rewritten:
    case WarningKind::pin_name_repeated:
    case WarningKind::names_after_pins:
    case WarningKind::text_passed_over:
    case WarningKind::paren_in_symbol:
    case WarningKind::skip_after_paren:
    case WarningKind::feedback_before_bypass: return Severity::departure;
    case WarningKind::security_blown: return Severity::note;
    default: return Severity::warning;
  }
}

// A finding on design-file line `file_line`: its kind's stem between `before` and `after`.
DesignWarning finding(WarningKind kind, int file_line, const std::string& before, const std::string& after) {
  return DesignWarning{kind, severity_of(kind), file_line, before + warning_stem(kind) + after};
}

// A finding on stored line `stored_line`, numbered as a design-file line.
void add_warning(std::vector<DesignWarning>& warnings, WarningKind kind, int stored_line, const std::string& before,
                 const std::string& after) {
  warnings.push_back(finding(kind, stored_line + header_lines, before, after));
}

// The first stored line of the text after the equations: the FUNCTION TABLE or
// DESCRIPTION heading, whichever comes first; past every line when there is none.
int first_heading(const DesignText& text) {
  int line = std::numeric_limits<int>::max();
  for (int heading : {text.function_table_line, text.description_line}) {
    if (heading != 0) line = std::min(line, heading);
  }
  return line;
}

// Text lost from the pin list or the equations changes the fuse map; text lost
// after the heading that ends the equations does not.
void mark_harmless_after_heading(DesignWarning& warning, const DesignText& text) {
  if (warning.line - header_lines >= first_heading(text)) warning.severity = Severity::warning;
}

// A line keeps its first 79 columns, up to its first ";"; what stood after
// them before any ";" is lost.
void check_cut_lines(const DesignText& text, const WrittenLines& lines, std::vector<DesignWarning>& warnings) {
  int body_lines = std::min(lines.count - header_lines, text.line_count);
  for (int n = 1; n <= body_lines; ++n) {
    const std::string& line = lines.line(n + header_lines);
    if (line.size() <= kept_columns || line.find(';') < kept_columns) continue;
    std::string lost = line.substr(kept_columns, line.find(';') - kept_columns);
    while (!lost.empty() && is_blank_like(lost.back())) lost.pop_back();
    if (std::all_of(lost.begin(), lost.end(), is_blank_like)) continue;
    add_warning(warnings, WarningKind::line_cut, n, "", "; " + quoted(lost) + " is lost");
    mark_harmless_after_heading(warnings.back(), text);
  }
}

// The stored text ends before the first body line that does not fit, and a
// line that the end of the file cuts off is never read.
void check_stored_limits(const DesignText& text, const WrittenLines& lines, std::vector<DesignWarning>& warnings) {
  int body_lines = lines.count - header_lines;
  if (!lines.unended.empty()) {
    add_warning(warnings, WarningKind::line_unended, body_lines + 1, "", ": " + quoted(lines.unended));
    mark_harmless_after_heading(warnings.back(), text);
  }
  if (body_lines <= text.line_count) return;
  std::string limit = text.line_count == DesignText::max_lines ? std::to_string(DesignText::max_lines) + " lines"
                                                                : std::to_string(DesignText::max_chars) + " characters";
  int left = body_lines - text.line_count;
  add_warning(warnings, WarningKind::text_not_stored, text.line_count + 1,
              "this line and every line after it (" + counted(left, "line", "lines") + ") ", " " + limit);
}

class Checker {
 public:
  Checker(const DeviceProfile& device, const DesignState& run, const CompileRecord& record, const WrittenLines& lines)
      : device_(device), run_(run), text_(run.text), record_(record), lines_(lines) {}

  std::vector<DesignWarning> run() {
    warnings_ = check_loaded_text(text_, lines_);
    check_security();
    read_written_pin_names();
    check_names_alike();
    if (!record_.compiled) {
      check_uncompiled();
    } else {
      check_end();
      check_names_after_pins();
      check_passed_over();
      check_skips();
      check_rewritten_outputs();
      check_repeated_names();
      check_significant_matches();
      check_feedback_before_bypass();
      check_terms();
    }
    std::stable_sort(warnings_.begin(), warnings_.end(),
                     [](const DesignWarning& a, const DesignWarning& b) { return a.line < b.line; });
    return std::move(warnings_);
  }

 private:
  void warn(WarningKind kind, int stored_line, const std::string& before, const std::string& after = "") {
    add_warning(warnings_, kind, stored_line, before, after);
  }

  std::string pin_name(int pin) const { return ::pin_name(run_.pins, pin); }

  bool is_heading_line(int line) const {
    return line != 0 && (line == text_.function_table_line || line == text_.description_line);
  }

  // "=" marks from where compilation ended up to the description (or the end
  // of the text): equations that were never compiled. A description is prose.
  int equal_marks_left() const {
    int from = record_.end_at;
    int to = text_.char_count;
    if (text_.description_line >= record_.end_line) to = text_.line_start[text_.description_line];
    return static_cast<int>(std::count(text_.chars + std::min(from, to), text_.chars + to, '='));
  }

  static std::string never_compiled(int marks) {
    if (marks == 0) return "no \"=\" mark follows";
    return counted(marks, "further \"=\" mark was", "further \"=\" marks were") + " never compiled";
  }

  std::string end_reason() const {
    std::string symbol = quoted(trimmed(record_.end_symbol.name));
    int pin = record_.end_pin;
    switch (record_.end) {
      case CompileEnd::unknown_output:
      case CompileEnd::unknown_input:
        if (trimmed(record_.end_symbol.name).empty()) return "the text ends where a literal is expected";
        return symbol + " is no pin name";
      case CompileEnd::invalid_output: return "pin " + std::to_string(pin) + " (" + symbol + ") is not an output pin";
      case CompileEnd::invalid_input: return "pin " + std::to_string(pin) + " (" + symbol + ") owns no input column";
      case CompileEnd::not_an_equation: return symbol + " follows an equation but neither continues it nor begins one";
      case CompileEnd::text_ended: break;
    }
    return "";
  }

  std::string end_line_name() const {
    if (record_.end_line == text_.function_table_line) return "the FUNCTION TABLE line";
    if (record_.end_line == text_.description_line) return "the DESCRIPTION line";
    return "the last line";
  }

  // A family word beginning with "H" reads the pin list and compiles nothing:
  // meant for drawing a pinout, it leaves every fuse intact.
  void check_uncompiled() {
    int to = text_.description_line != 0 ? text_.line_start[text_.description_line] : text_.char_count;
    int marks = static_cast<int>(std::count(text_.chars, text_.chars + to, '='));
    if (marks == 0) return;
    warnings_.push_back(finding(WarningKind::not_compiled, 1, "the family word begins with \"H\", ",
                                ", though the equations hold " + counted(marks, "\"=\" mark", "\"=\" marks")));
  }

  // The compiler ends its equations at its error exit whenever the exit is
  // taken on an end line; only the heading word after the last equation is the
  // intended end, and even then equations may follow a function table.
  void check_end() {
    if (record_.end == CompileEnd::text_ended) return;
    int marks = equal_marks_left();
    int line = symbol_line(text_, record_.end_at);
    if (record_.end == CompileEnd::not_an_equation && is_heading_line(record_.end_line)) {
      if (marks > 0) {
        warn(WarningKind::equations_after_end, line, "", " " + end_line_name() + "; " + never_compiled(marks));
      }
      return;
    }
    warn(WarningKind::compilation_ended, line, "",
         ": " + end_reason() + ", and an error on " + end_line_name() + " ends the equations silently; " +
             never_compiled(marks));
    if (record_.end != CompileEnd::invalid_output && record_.end != CompileEnd::invalid_input) {
      check_paren(record_.end_symbol, line);
    }
  }

  void check_paren(const NameEntry& symbol, int line) {
    std::string name = trimmed(symbol.name);
    if (name.find('(') == std::string::npos) return;
    warn(WarningKind::paren_in_symbol, line, "\"(\" ",
         " " + quoted(name) + ": only an enable clause on the line of its equation's \"=\" opens with \"(\"");
  }

  // Names on the line of the last pin name, after it, are passed over like any
  // text before the first equation; there they mostly mean a pin list with a
  // name too many, so that the names before them stand on the wrong pins.
  void check_names_after_pins() {
    if (record_.passed.empty()) return;
    int pin_line = symbol_line(text_, record_.pin_list_end);
    const PassedSpan& span = record_.passed.front();
    if (!record_.equations.empty() && span.to > record_.equations.front().compiled_from) return;
    std::vector<std::string> names;
    for (const RecordedSymbol& passed : span.symbols) {
      if (passed.after > span.to || symbol_line(text_, passed.after) != pin_line) continue;
      names.push_back(quoted(trimmed(passed.symbol.name)));
    }
    if (names.empty()) return;
    int last = device_.pin_count;
    warn(WarningKind::names_after_pins, pin_line,
         listed(names) + " after the " + std::to_string(last) + " pin names " + (names.size() == 1 ? "is " : "are "),
         std::string(" ") + (names.size() == 1 ? "a name" : "names") +
             " too many, every name before stands on another pin than meant (pin " + std::to_string(last) +
             " is " + quoted(pin_name(last)) + ")");
  }

  // Symbols the search for an equation passed over and that ended before the
  // next equation's compiled text: a pin name, "*" or "+" among them means a
  // term or equation that compiled into nothing. The function table and the
  // description are no part of the equations.
  void check_passed_over() {
    struct Found {
      std::vector<std::string> marks;  // quoted, each once
      std::vector<std::string> pins;   // pin names, each once
    };
    int sections = text_.line_count + 1;
    for (int heading : {text_.function_table_line, text_.description_line}) {
      if (heading != 0) sections = std::min(sections, heading);
    }
    for (const PassedSpan& span : record_.passed) {
      std::map<int, Found> found;  // per stored line
      for (const RecordedSymbol& passed : span.symbols) {
        int line = symbol_line(text_, passed.after);
        if (passed.after > span.to || line >= sections) continue;
        check_paren(passed.symbol, line);
        Found& here = found[line];
        for (char mark : {'*', '+'}) {
          if (follows_mark(passed, mark)) add_once(here.marks, quoted(std::string(1, mark)));
        }
        if (find_pin(device_, run_.pins, passed.symbol.name) != 0) add_once(here.pins, trimmed(passed.symbol.name));
      }
      for (const auto& [line, here] : found) {
        std::vector<std::string> items = here.marks;
        if (!here.pins.empty())
          items.push_back((here.pins.size() == 1 ? "the pin name " : "the pin names ") + listed(here.pins));
        if (items.empty()) continue;
        warn(WarningKind::text_passed_over, line, "", ", though it holds " + listed(items));
      }
    }
  }

  static void add_once(std::vector<std::string>& items, const std::string& item) {
    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
  }

  // The mark stands in the symbol or in what ended it.
  bool follows_mark(const RecordedSymbol& passed, char mark) const {
    if (std::string(passed.symbol.name, 8).find(mark) != std::string::npos) return true;
    const char* end = text_.chars + passed.after + 1;
    return std::find(text_.chars + symbol_end(text_, passed.after) + 1, end, mark) != end;
  }

  // After a ")" that ends a term the compiler goes on at the next "=", wherever
  // it stands. Only the end of an equation's enable clause, on the line of its
  // own "=", is meant so; any other ")" passes over the text up to that "=" and
  // compiles the terms after it into this equation's output.
  void check_skips() {
    for (const RecordedEquation& eq : record_.equations) {
      bool clause = text_.chars[eq.compiled_from] == '(';
      for (size_t k = 0; k < eq.skips.size(); ++k) {
        const RecordedSkip& skip = eq.skips[k];
        bool found = skip.to < text_.char_count && text_.chars[skip.to] == '=';
        if (k == 0 && clause && found && line_of(text_, skip.to) == eq.line) continue;
        std::string text = " \"=\"";
        if (found) {
          text += ", on line " + std::to_string(line_of(text_, skip.to) + header_lines) + ", passing over " +
                  quoted(skipped_text(skip)) + ", and compiles the terms after that \"=\" into " + pin_name(eq.pin);
        } else {
          text += ", but none follows: compilation ends here";
        }
        warn(WarningKind::skip_after_paren, line_of(text_, skip.from), "\")\" ", text);
      }
    }
  }

  // The stored text between a skip's ")" and its "=", blanks collapsed, without
  // the colon of ':='.
  std::string skipped_text(const RecordedSkip& skip) const {
    std::string text;
    for (int i = skip.from + 1; i < skip.to; ++i) {
      char c = is_blank_like(text_.chars[i]) ? ' ' : text_.chars[i];
      if (c != ' ' || (!text.empty() && text.back() != ' ')) text += c;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.pop_back();
    return text;
  }

  // Which of the `rows` terms already written an equation of `terms` terms overwrites.
  static std::string overwritten(int terms, int rows) {
    if (terms >= rows) return rows == 1 ? "the product term" : "all " + std::to_string(rows) + " product terms";
    std::string first = terms == 1 ? "the first" : "the first " + std::to_string(terms);
    return first + " of the " + std::to_string(rows) + " product terms";
  }

  // A second equation for an output starts again at its first row.
  void check_rewritten_outputs() {
    std::map<int, std::pair<int, int>> written;  // pin: line of the last equation, rows in use
    std::map<int, int> counted_terms;            // pin: terms counted so far
    for (const RecordedEquation& eq : record_.equations) {
      int terms = static_cast<int>(eq.terms.size());
      counted_terms[eq.pin] += terms;
      auto earlier = written.find(eq.pin);
      if (earlier != written.end()) {
        auto [line, rows] = earlier->second;
        warn(WarningKind::output_rewritten, eq.line,
             pin_name(eq.pin) + " is already written at line " + std::to_string(line + header_lines) + ": ",
             " " + overwritten(terms, rows) +
                 " written there, while the term count goes on (" + std::to_string(counted_terms[eq.pin]) +
                 " counted for " + pin_name(eq.pin) + ")");
        written[eq.pin] = {eq.line, std::max(rows, terms)};
      } else {
        written[eq.pin] = {eq.line, terms};
      }
    }
  }

  // A name that several pins bear means one of them only; reported where it is
  // first used.
  void check_repeated_names() {
    std::set<std::string> reported;
    auto check = [&](const NameEntry& symbol, int pin, int line) {
      std::string name = trimmed(symbol.name);
      std::vector<std::string> pins;
      for (int p = 1; p <= device_.pin_count; ++p) {
        if (std::equal(symbol.name, symbol.name + 8, run_.pins.pins[p].name)) pins.push_back(std::to_string(p));
      }
      if (pins.size() < 2 || !reported.insert(name).second) return;
      warn(WarningKind::pin_name_repeated, line, quoted(name) + " is the name of pins " + listed(pins) + " in the pin list; ",
           " " + std::to_string(pin));
    };
    for (const RecordedEquation& eq : record_.equations) {
      check(eq.output, eq.pin, eq.line);
      for (const RecordedTerm& term : eq.terms) {
        for (const RecordedSymbol& literal : term.literals) {
          check(literal.symbol, literal.pin, symbol_line(text_, literal.after));
        }
      }
    }
  }

  void check_terms() {
    for (const RecordedEquation& eq : record_.equations) {
      std::vector<std::set<std::pair<int, bool>>> seen;
      for (size_t k = 0; k < eq.terms.size(); ++k) {
        const RecordedTerm& term = eq.terms[k];
        int line = symbol_line(text_, term.literals.front().after);
        std::string which = "product term " + std::to_string(k + 1) + " of " + pin_name(eq.pin);
        std::set<std::pair<int, bool>> literals;
        std::map<int, std::pair<const NameEntry*, const NameEntry*>> by_pin;  // written without "/", with it
        for (const RecordedSymbol& literal : term.literals) {
          literals.insert({literal.pin, literal.symbol.polarity});
          auto& [plain, inverted] = by_pin[literal.pin];
          (literal.symbol.polarity ? plain : inverted) = &literal.symbol;
        }
        for (const auto& [pin, written] : by_pin) {
          if (written.first == nullptr || written.second == nullptr) continue;
          std::string both = as_written(*written.first) + " and " + as_written(*written.second);
          warn(WarningKind::term_never_true, line, which + " ", " " + both);
        }
        auto same = std::find(seen.begin(), seen.end(), literals);
        if (same != seen.end()) {
          warn(WarningKind::term_repeated, line, which + " ", " " + std::to_string(same - seen.begin() + 1));
        }
        seen.push_back(std::move(literals));
      }
    }
  }

  // "SEC" side by side anywhere in the title part of header line 1 (columns
  // 9-80) blows the security fuse, also inside a word that means something else.
  void check_security() {
    const DesignHeader& header = run_.header;
    if (!header.security_requested) return;
    std::string line = std::string(header.family_code, 3) + std::string(header.part_type, 5) +
                       std::string(header.line1_text, 72);
    if (lines_.line(1).size() > line.size()) line += lines_.line(1).substr(line.size());
    std::vector<std::string> words;  // the word around each "SEC", as written
    constexpr size_t last_start = 77;  // "SEC" within columns 9-80
    for (size_t at = line.find("SEC", 8); at <= last_start; at = line.find("SEC", at + 1)) {
      words.push_back(word_around(line, at));
    }
    if (words.empty()) return;
    auto meant = [](const std::string& word) {
      std::string upper = word;
      for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      return upper == "SEC" || upper == "SECURE" || upper == "SECURITY";
    };
    if (std::none_of(words.begin(), words.end(), meant)) {
      warnings_.push_back(finding(WarningKind::sec_in_word, 1, "\"SEC\" inside the word " + quoted(words.front()) + " ",
                                  ": only SEC, SECURE or SECURITY in header line 1 is meant to; write the word in "
                                  "lower case or keep its S, E and C apart otherwise"));
    }
    warnings_.push_back(
        finding(WarningKind::security_blown, 1, "", ": header line 1 holds \"SEC\" (in " + quoted(words.front()) + ")"));
  }

  // The run of letters around position `at`.
  static std::string word_around(const std::string& line, size_t at) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    size_t first = at;
    while (first > 0 && letter(line[first - 1])) --first;
    size_t last = at;
    while (last < line.size() && letter(line[last])) ++last;
    return line.substr(first, last - first);
  }

  // A symbol as written, ending before the character at `after`: every
  // character the scanner took into it, not only the last 8 it keeps; empty
  // when the text does not show it so (a symbol run on across a comment).
  std::string written_symbol(const NameEntry& symbol, int after) const {
    std::string text;
    for (int i = symbol_end(text_, after); i >= 0; --i) {
      char c = text_.chars[i];
      if (std::string_view(" ()*+=;").find(c) != std::string_view::npos) break;
      if (c != ':') text.insert(text.begin(), c);
    }
    if (!symbol.polarity && !text.empty() && text.front() == '/') text.erase(text.begin());
    std::string kept = text.substr(text.size() - std::min<size_t>(text.size(), 8));
    return std::string(8 - kept.size(), ' ') + kept == std::string(symbol.name, 8) ? text : "";
  }

  // The pin names as written, read again from the start of the text as the
  // pin list reads them.
  void read_written_pin_names() {
    ScanState scan{{}, {}, true};
    reset_scan(text_, scan);
    scan_next(text_, scan);
    for (int pin = 1; pin <= device_.pin_count; ++pin) {
      NameEntry entry;
      scan_symbol(text_, scan, entry);
      int after = text_index(text_, scan.cursor);
      pin_names_[pin] = {written_symbol(entry, after), symbol_line(text_, after)};
    }
  }

  // "pin 12 (ADDRESS15)", with the name as the pin list writes it.
  std::string written_pin(int pin) const {
    const std::string& name = pin_names_[pin].text;
    return "pin " + std::to_string(pin) + " (" + (name.empty() ? pin_name(pin) : name) + ")";
  }

  static std::string kept_part(const char (&name)[8]) {
    return "only the last 8 characters of a name count, and both end in " + quoted(trimmed(name));
  }

  // Two names written differently that keep the same last 8 characters are one
  // name to the compiler.
  void check_names_alike() {
    for (int pin = 2; pin <= device_.pin_count; ++pin) {
      const NameEntry& entry = run_.pins.pins[pin];
      for (int other = 1; other < pin; ++other) {
        if (!std::equal(entry.name, entry.name + 8, run_.pins.pins[other].name)) continue;
        const std::string& a = pin_names_[other].text;
        const std::string& b = pin_names_[pin].text;
        if (a.empty() || b.empty() || a == b) continue;
        warn(WarningKind::names_alike, pin_names_[pin].line, "the names of " + written_pin(other) + " and " +
                                                                 written_pin(pin) + " ",
             ": " + kept_part(entry.name) + "; every use of either means pin " +
                 std::to_string(find_pin(device_, run_.pins, entry.name)));
        break;
      }
    }
  }

  // A literal or output written otherwise than the pin name it was taken as.
  void check_significant_matches() {
    std::set<std::string> reported;
    auto check = [&](const NameEntry& symbol, int pin, int after) {
      std::string written = written_symbol(symbol, after);
      const std::string& name = pin_names_[pin].text;
      if (written.empty() || name.empty() || written == name || !reported.insert(written).second) return;
      warn(WarningKind::significant_match, symbol_line(text_, after), quoted(written) + " ",
           " " + std::to_string(pin) + " (" + name + "): " + kept_part(symbol.name));
    };
    for (const RecordedEquation& eq : record_.equations) {
      // The output ends before the equation's "=".
      const char* equal = std::find(text_.chars + eq.compiled_from, text_.chars + text_.char_count, '=');
      check(eq.output, eq.pin, static_cast<int>(equal - text_.chars));
      for (const RecordedTerm& term : eq.terms) {
        for (const RecordedSymbol& literal : term.literals) check(literal.symbol, literal.pin, literal.after);
      }
    }
  }

  // An output set becomes combinatorial at its first "=" equation, and then has
  // no feedback. The compiler refuses a literal on its pins only after that
  // equation, and the equation only when its own output was a literal before.
  void check_feedback_before_bypass() {
    std::map<int, const RecordedEquation*> bypassed;  // output set: its first "=" equation
    for (const RecordedEquation& eq : record_.equations) {
      if (!eq.registered) bypassed.emplace(device_.pins[eq.pin].output_set, &eq);
    }
    std::set<int> reported;
    for (const RecordedEquation& eq : record_.equations) {
      for (const RecordedTerm& term : eq.terms) {
        for (const RecordedSymbol& literal : term.literals) {
          auto later = bypassed.find(device_.pins[literal.pin].output_set);
          if (later == bypassed.end() || later->second <= &eq) continue;
          if (!reported.insert(literal.pin).second) continue;
          const RecordedEquation& bypass = *later->second;
          warn(WarningKind::feedback_before_bypass, symbol_line(text_, literal.after),
               written_pin(literal.pin) + " is used as an input here, ",
               ": the \"=\" of " + pin_name(bypass.pin) + " at line " + std::to_string(bypass.line + header_lines) +
                   "; a combinatorial set has no feedback, so this literal reads no output");
        }
      }
    }
  }

  struct WrittenPinName {
    std::string text;  // empty when the text does not show it
    int line;          // stored line
  };

  const DeviceProfile& device_;
  const DesignState& run_;
  const DesignText& text_;
  const CompileRecord& record_;
  const WrittenLines& lines_;
  std::vector<DesignWarning> warnings_;
  WrittenPinName pin_names_[max_pins + 1] = {};
};

}  // namespace

const char* severity_label(const DesignWarning& finding, const Strictness& strictness) {
  switch (finding.severity) {
    case Severity::note: return "note";
    case Severity::warning: return "warning";
    case Severity::departure: return strictness.lenient ? "warning" : "error";
  }
  return "";
}

bool stops_build(const std::vector<DesignWarning>& findings, const Strictness& strictness) {
  return std::any_of(findings.begin(), findings.end(), [&](const DesignWarning& finding) {
    std::string_view label = severity_label(finding, strictness);
    return label == "error" || (label == "warning" && strictness.werror);
  });
}

const char* warning_stem(WarningKind kind) {
  switch (kind) {
    case WarningKind::not_compiled: return "so no equation is compiled and every fuse stays intact";
    case WarningKind::compilation_ended: return "compilation ended here without an error";
    case WarningKind::equations_after_end: return "the equations end at";
    case WarningKind::line_cut: return "only the first 79 columns of a line are read";
    case WarningKind::line_unended: return "this last line has no line end and is not read";
    case WarningKind::text_not_stored: return "are not read: the stored design text holds at most";
    case WarningKind::output_rewritten: return "this equation starts again at its first row and overwrites";
    case WarningKind::pin_name_repeated: return "every use of it means pin";
    case WarningKind::names_after_pins: return "passed over: if the pin list holds";
    case WarningKind::text_passed_over: return "text between equations is passed over and not compiled";
    case WarningKind::paren_in_symbol: return "became part of the symbol";
    case WarningKind::skip_after_paren: return "closes no enable clause: the compiler skips from it to the next";
    case WarningKind::feedback_before_bypass: return "but a later equation makes its output set combinatorial";
    case WarningKind::term_never_true: return "can never be true: it holds both";
    case WarningKind::term_repeated: return "repeats its product term";
    case WarningKind::sec_in_word: return "blows the security fuse";
    case WarningKind::significant_match: return "is taken as pin";
    case WarningKind::names_alike: return "cannot be told apart";
    case WarningKind::security_blown: return "the security fuse is blown";
  }
  return "";
}

std::vector<DesignWarning> check_loaded_text(const DesignText& text, const WrittenLines& lines) {
  std::vector<DesignWarning> warnings;
  check_cut_lines(text, lines, warnings);
  check_stored_limits(text, lines, warnings);
  return warnings;
}

std::vector<DesignWarning> check_design(const DeviceProfile& device, const DesignState& run, const CompileRecord& record,
                                        const WrittenLines& lines) {
  return Checker(device, run, record, lines).run();
}

std::vector<PairUsage> pair_usage(const DeviceProfile& device, const DesignState& run) {
  std::vector<PairUsage> pairs;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    const PinGeometry& geometry = device.pins[pin];
    if (geometry.output_set == 0 || geometry.row_step != 1) continue;
    pairs.push_back(
        PairUsage{pin, geometry.partner, run.tables.term_count[pin] + run.tables.term_count[geometry.partner]});
  }
  std::sort(pairs.begin(), pairs.end(), [&](const PairUsage& a, const PairUsage& b) {
    return device.pins[a.first_pin].first_row < device.pins[b.first_pin].first_row;
  });
  return pairs;
}

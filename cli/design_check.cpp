#include "cli/design_check.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "base/ascii.h"
#include "base/words.h"
#include "cli/written_place.h"
#include "design/text_place.h"
#include "frontend/symbol_reader.h"
#include "fuses/output_pairs.h"
#include "reports/pin_names.h"

namespace {

// The design file's four header lines are not stored: stored line n is file line n + 4.
constexpr int header_lines = 4;
// A body line keeps columns 1-79; column 80 and everything after it are never stored.
constexpr int kept_columns = 79;

// A literal or output as written: its name, with the inversion mark when it had one.
std::string as_written(const NameEntry& symbol) {
  std::string text = symbol.polarity ? "" : "/";
  return text.append(trimmed(symbol.name));
}

bool is_blank_like(char c) { return c == ' ' || c == '\t' || c == '\f'; }

int line_of(const DesignText& text, int index) { return stored_line_of(text, index); }

// The position of a symbol's last character, found from the position of the
// character that ended it: between the two the scanner passes over only blanks,
// line ends, colons and the plus of ':+:'.
int symbol_end(const DesignText& text, int after) {
  int i = after - 1;
  while (i > 0 && (text.chars[i] == ' ' || text.chars[i] == ';' || text.chars[i] == ':' || text.chars[i] == '+')) --i;
  return std::max(i, 0);
}

int symbol_line(const DesignText& text, int after) { return line_of(text, symbol_end(text, after)); }

int line_of_fewer_names(const std::vector<int>& name_lines) {
  std::map<int, int> names;  // stored line: pin names on it
  for (int line : name_lines) ++names[line];
  if (names.size() < 3) return 0;
  names.erase(std::prev(names.end()));  // the last line runs on into the equations
  std::map<int, int> lines_with;        // names on a line: how many lines
  for (const auto& [line, count] : names) ++lines_with[count];
  if (lines_with.size() != 2 || lines_with.begin()->second != 1) return 0;
  int fewer = lines_with.begin()->first;
  for (const auto& [line, count] : names) {
    if (count == fewer) return line + header_lines;
  }
  return 0;
}

Severity severity_of(WarningKind kind) {
  switch (kind) {
    case WarningKind::compilation_ended:
    case WarningKind::equations_after_end:
    case WarningKind::line_cut:
    case WarningKind::line_unended:
    case WarningKind::output_rewritten:
    case WarningKind::pin_name_repeated:
    case WarningKind::names_after_pins:
    case WarningKind::pin_list_overrun:
    case WarningKind::text_passed_over:
    case WarningKind::paren_in_symbol:
    case WarningKind::skip_after_paren:
    case WarningKind::output_as_literal:
    case WarningKind::feedback_before_bypass: return Severity::departure;
    case WarningKind::security_blown:
    case WarningKind::enable_clause_ored: return Severity::note;
    default: return Severity::warning;
  }
}

// A finding at a place in the design file.
void add_warning(std::vector<DesignWarning>& warnings, WarningKind kind, const TextPlace& place, WarningFacts facts) {
  warnings.push_back(
      DesignWarning{kind, severity_of(kind), place.line, std::max(place.column, 1), place.length, std::move(facts)});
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

// The lines of the function table after its heading, up to the description:
// zedrax reads them whole, from the file, and the equations end before them.
bool in_function_table(const DesignText& text, int n) {
  int heading = text.function_table_line;
  bool description_after = text.description_line > heading;
  return heading != 0 && n > heading && (!description_after || n < text.description_line);
}

// A place at the start of design-file line `line`.
TextPlace line_place(int line) { return TextPlace{line, 1, 0}; }

// A line keeps its first 79 columns, up to its first ";"; what stood after
// them before any ";" is lost.
void check_cut_lines(const DesignText& text, const WrittenLines& lines, std::vector<DesignWarning>& warnings) {
  int body_lines = std::min(lines.count - header_lines, text.line_count);
  for (int n = 1; n <= body_lines; ++n) {
    if (in_function_table(text, n)) continue;
    const std::string& line = lines.line(n + header_lines);
    if (line.size() <= kept_columns || line.find(';') < kept_columns) continue;
    std::string lost = line.substr(kept_columns, line.find(';') - kept_columns);
    while (!lost.empty() && is_blank_like(lost.back())) lost.pop_back();
    if (std::all_of(lost.begin(), lost.end(), is_blank_like)) continue;
    int first = static_cast<int>(std::find_if_not(lost.begin(), lost.end(), is_blank_like) - lost.begin());
    WarningFacts facts;
    facts.text = lost;
    add_warning(warnings, WarningKind::line_cut,
                TextPlace{n + header_lines, kept_columns + 1 + first, static_cast<int>(lost.size()) - first}, facts);
    mark_harmless_after_heading(warnings.back(), text);
  }
}

}  // namespace

WarningFacts stored_limit_facts(const DesignText& text, const WrittenLines& lines) {
  WarningFacts facts;
  int body_lines = lines.count - header_lines;
  facts.count = body_lines - text.line_count;
  facts.by_lines = text.line_count == DesignText::max_lines;
  if (facts.by_lines) {
    facts.limit = DesignText::max_lines;
    facts.over = body_lines - DesignText::max_lines;
  } else {
    long stored = text.char_count + lines.stored_chars_from(text.line_count + 1 + header_lines);
    facts.limit = DesignText::max_chars;
    facts.over = static_cast<int>(stored - DesignText::max_chars);
  }
  return facts;
}

namespace {

// The stored text ends before the first body line that does not fit, and a
// line that the end of the file cuts off is never read.
void check_stored_limits(const DesignText& text, const WrittenLines& lines, std::vector<DesignWarning>& warnings) {
  int body_lines = lines.count - header_lines;
  if (!lines.unended.empty()) {
    WarningFacts facts;
    facts.text = lines.unended;
    add_warning(warnings, WarningKind::line_unended,
                TextPlace{body_lines + header_lines + 1, 1, static_cast<int>(lines.unended.size())}, facts);
    mark_harmless_after_heading(warnings.back(), text);
  }
  if (body_lines <= text.line_count) return;
  add_warning(warnings, WarningKind::text_not_stored, line_place(text.line_count + header_lines + 1),
              stored_limit_facts(text, lines));
  // Without a heading in the stored text the cut may fall inside the equations.
  if (text.function_table_line == 0 && text.description_line == 0) warnings.back().severity = Severity::departure;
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
      check_pin_list_overrun();
      check_names_after_pins();
      check_passed_over();
      check_skips();
      check_outputs_as_literals();
      check_rewritten_outputs();
      check_repeated_names();
      check_significant_matches();
      check_feedback_before_bypass();
      check_bypass_in_file();
      check_xors_and_clauses();
      check_terms();
    }
    std::stable_sort(warnings_.begin(), warnings_.end(),
                     [](const DesignWarning& a, const DesignWarning& b) { return a.line < b.line; });
    return std::move(warnings_);
  }

 private:
  // A warning about the stored text at `stored`.
  void warn(WarningKind kind, const TextPlace& stored, WarningFacts facts) {
    add_warning(warnings_, kind, written_place(lines_, stored), std::move(facts));
  }
  // A warning about the symbol that ended where the cursor rested at `after`.
  void warn_at_symbol(WarningKind kind, int after, WarningFacts facts) {
    warn(kind, symbol_place(text_, after), std::move(facts));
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
    if (text_.description_line >= record_.end->line) to = text_.line_start[text_.description_line];
    return static_cast<int>(std::count(text_.chars + std::min(from, to), text_.chars + to, '='));
  }

  std::string end_line_name() const {
    if (record_.end->line == text_.function_table_line) return "the FUNCTION TABLE line";
    if (record_.end->line == text_.description_line) return "the DESCRIPTION line";
    return "the last line";
  }

  // A family word beginning with "H" reads the pin list and compiles nothing:
  // meant for drawing a pinout, it leaves every fuse intact.
  void check_uncompiled() {
    int to = text_.description_line != 0 ? text_.line_start[text_.description_line] : text_.char_count;
    int marks = static_cast<int>(std::count(text_.chars, text_.chars + to, '='));
    if (marks == 0) return;
    WarningFacts facts;
    facts.count = marks;
    add_warning(warnings_, WarningKind::not_compiled, TextPlace{1, 1, 3}, facts);
  }

  // The compiler ends its equations at its error exit whenever the exit is
  // taken on an end line; only the heading word after the last equation is the
  // intended end, and even then equations may follow a function table.
  void check_end() {
    if (!record_.end) return;
    const DesignError& end = *record_.end;
    WarningFacts facts;
    facts.count = equal_marks_left();
    facts.end_line = end_line_name();
    bool heading_ends = end.kind == DesignErrorKind::misplaced_symbol && is_heading_line(end.line);
    if (heading_ends && facts.count == 0) return;
    if (!heading_ends) facts.end = end;
    warn_at_symbol(heading_ends ? WarningKind::equations_after_end : WarningKind::compilation_ended, record_.end_at,
                   facts);
    if (!heading_ends && end.kind != DesignErrorKind::invalid_output_pin &&
        end.kind != DesignErrorKind::invalid_input_pin) {
      check_paren(end.symbol, record_.end_at);
    }
  }

  void check_paren(const char (&symbol)[8], int after) {
    std::string name = trimmed(symbol);
    if (name.find('(') == std::string::npos) return;
    WarningFacts facts;
    facts.name = name;
    warn_at_symbol(WarningKind::paren_in_symbol, after, facts);
  }

  // Names on the line of the last pin name, after it, are passed over like any
  // text before the first equation; there they mostly mean a pin list with a
  // name too many, so that the names before them stand on the wrong pins.
  void check_names_after_pins() {
    if (record_.passed.empty()) return;
    int pin_line = symbol_line(text_, record_.pin_list_end);
    const PassedSpan& span = record_.passed.front();
    if (!record_.equations.empty() && span.to > record_.equations.front().compiled_from) return;
    WarningFacts facts;
    int first_after = -1;
    for (const RecordedSymbol& passed : span.symbols) {
      if (passed.after > span.to || symbol_line(text_, passed.after) != pin_line) continue;
      if (first_after < 0) first_after = passed.after;
      facts.names.push_back(trimmed(passed.symbol.name));
    }
    if (facts.names.empty()) return;
    facts.count = device_.pin_count + static_cast<int>(facts.names.size());
    facts.pin = device_.pin_count;
    facts.name = pin_name(device_.pin_count);
    warn_at_symbol(WarningKind::names_after_pins, first_after, facts);
  }

  // Symbols the search for an equation passed over and that ended before the
  // next equation's compiled text: a pin name, "*" or "+" among them means a
  // term or equation that compiled into nothing. The function table and the
  // description are no part of the equations.
  void check_passed_over() {
    struct Found {
      int first_after = -1;
      std::vector<std::string> marks;  // each once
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
        check_paren(passed.symbol.name, passed.after);
        Found& here = found[line];
        size_t before = here.marks.size() + here.pins.size();
        for (char mark : {'*', '+'}) {
          if (follows_mark(passed, mark)) add_once(here.marks, std::string(1, mark));
        }
        if (find_pin(device_, run_.pins, passed.symbol.name) != 0) add_once(here.pins, trimmed(passed.symbol.name));
        if (here.first_after < 0 && here.marks.size() + here.pins.size() > before) here.first_after = passed.after;
      }
      for (const auto& [line, here] : found) {
        if (here.marks.empty() && here.pins.empty()) continue;
        WarningFacts facts;
        for (const std::string& mark : here.marks) facts.text += mark;
        facts.names = here.pins;
        warn_at_symbol(WarningKind::text_passed_over, here.first_after, facts);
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
        WarningFacts facts;
        if (found) {
          facts.line = line_of(text_, skip.to) + header_lines;
          facts.text = skipped_text(skip);
          facts.name = pin_name(eq.pin);
        }
        warn(WarningKind::skip_after_paren, char_place(text_, skip.from), facts);
      }
    }
  }

  // A literal directly followed by "=" is the next equation's output: the
  // equation before ends in an operator (or has nothing after its "="), so the
  // compiler takes that output as its literal and the next equation's terms as
  // its own.
  void check_outputs_as_literals() {
    for (const RecordedEquation& eq : record_.equations) {
      for (const RecordedTerm& term : eq.terms) {
        for (const RecordedSymbol& literal : term.literals) {
          if (literal.after >= text_.char_count || text_.chars[literal.after] != '=') continue;
          TextPlace place = symbol_place(text_, literal.after);
          int first = text_.line_start[place.line] + place.column - 1;
          while (first > 0 && (text_.chars[first - 1] == ' ' || text_.chars[first - 1] == ';')) --first;
          WarningFacts facts;
          facts.name = std::string(text_.chars + text_.line_start[place.line] + place.column - 1,
                                   static_cast<size_t>(place.length));
          facts.text = first > 0 ? std::string(1, text_.chars[first - 1]) : "";
          warn(WarningKind::output_as_literal, place, facts);
        }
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
        WarningFacts facts;
        facts.name = pin_name(eq.pin);
        facts.line = line + header_lines;
        facts.term = terms;
        facts.other = rows;
        facts.count = counted_terms[eq.pin];
        warn_at_symbol(WarningKind::output_rewritten, eq.output_after, facts);
        written[eq.pin] = {eq.line, std::max(rows, terms)};
      } else {
        written[eq.pin] = {eq.line, terms};
      }
    }
  }

  // A name that several pins bear means one of them only; reported where it is
  // first used.
  void check_repeated_names() {
    // The names that more than one pin bears, as words: one lookup a symbol,
    // where comparing each symbol with every pin's name cost most of the check.
    std::map<uint64_t, int> bearers;
    for (int p = 1; p <= device_.pin_count; ++p) ++bearers[load_word(run_.pins.pins[p].name)];
    std::set<uint64_t> shared;
    for (const auto& [word, count] : bearers) {
      if (count > 1) shared.insert(word);
    }
    if (shared.empty()) return;
    std::set<std::string> reported;
    auto check = [&](const NameEntry& symbol, int pin, int after) {
      if (!shared.contains(load_word(symbol.name))) return;
      std::string name = trimmed(symbol.name);
      WarningFacts facts;
      for (int p = 1; p <= device_.pin_count; ++p) {
        if (std::equal(symbol.name, symbol.name + 8, run_.pins.pins[p].name)) facts.numbers.push_back(p);
      }
      if (!reported.insert(name).second) return;
      facts.name = name;
      facts.pin = pin;
      warn_at_symbol(WarningKind::pin_name_repeated, after, facts);
    };
    for (const RecordedEquation& eq : record_.equations) {
      check(eq.output, eq.pin, eq.output_after);
      for (const RecordedTerm& term : eq.terms) {
        for (const RecordedSymbol& literal : term.literals) check(literal.symbol, literal.pin, literal.after);
      }
    }
  }

  void check_terms() {
    for (const RecordedEquation& eq : record_.equations) {
      // Each term's literals as a sorted list of (pin, polarity), no pair twice:
      // terms are equal when their lists are. Sorted vectors, not sets and maps,
      // which cost the check more than the compile.
      std::vector<std::vector<std::pair<int, bool>>> seen;
      std::vector<std::pair<std::pair<int, bool>, const NameEntry*>> written;  // in pin order, stable
      for (size_t k = 0; k < eq.terms.size(); ++k) {
        const RecordedTerm& term = eq.terms[k];
        int first = term.literals.front().after;
        written.clear();
        for (const RecordedSymbol& literal : term.literals)
          written.push_back({{literal.pin, literal.symbol.polarity}, &literal.symbol});
        std::stable_sort(written.begin(), written.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<int, bool>> literals;
        for (const auto& [literal, symbol] : written) {
          if (literals.empty() || literals.back() != literal) literals.push_back(literal);
        }
        auto term_facts = [&] {  // made only for a warning: most terms have none
          WarningFacts facts;
          facts.name = pin_name(eq.pin);
          facts.term = static_cast<int>(k) + 1;
          return facts;
        };
        // A pin written with "/" and without: the last of each way it is written.
        for (size_t i = 0; i + 1 < written.size(); ++i) {
          if (written[i].first.first != written[i + 1].first.first ||
              written[i].first.second == written[i + 1].first.second)
            continue;
          size_t last_plain = i + 1;
          while (last_plain + 1 < written.size() && written[last_plain + 1].first == written[i + 1].first) ++last_plain;
          WarningFacts both = term_facts();
          both.names = {as_written(*written[last_plain].second), as_written(*written[i].second)};
          warn_at_symbol(WarningKind::term_never_true, first, both);
        }
        auto same = std::find(seen.begin(), seen.end(), literals);
        if (same != seen.end()) {
          WarningFacts facts = term_facts();
          facts.other = static_cast<int>(same - seen.begin()) + 1;
          warn_at_symbol(WarningKind::term_repeated, first, facts);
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
    std::string line =
        std::string(header.family_code, 3) + std::string(header.part_type, 5) + std::string(header.line1_text, 72);
    if (lines_.line(1).size() > line.size()) line += lines_.line(1).substr(line.size());
    std::vector<size_t> words;         // where the word around each "SEC" begins
    constexpr size_t last_start = 77;  // "SEC" within columns 9-80
    for (size_t at = line.find("SEC", 8); at <= last_start; at = line.find("SEC", at + 1)) {
      words.push_back(word_start(line, at));
    }
    if (words.empty()) return;
    auto meant = [&](size_t first) {
      std::string upper = word_at(line, first);
      for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      return upper == "SEC" || upper == "SECURE" || upper == "SECURITY";
    };
    WarningFacts facts;
    facts.name = word_at(line, words.front());
    TextPlace place{1, static_cast<int>(words.front()) + 1, static_cast<int>(facts.name.size())};
    if (std::none_of(words.begin(), words.end(), meant)) add_warning(warnings_, WarningKind::sec_in_word, place, facts);
    add_warning(warnings_, WarningKind::security_blown, place, facts);
  }

  static bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

  // The start of the run of letters around position `at`.
  static size_t word_start(const std::string& line, size_t at) {
    while (at > 0 && is_letter(line[at - 1])) --at;
    return at;
  }

  static std::string word_at(const std::string& line, size_t first) {
    size_t last = first;
    while (last < line.size() && is_letter(line[last])) ++last;
    return line.substr(first, last - first);
  }

  // A symbol as written, ending before the character at `after`: every
  // character the scanner took into it, not only the last 8 it keeps; empty
  // when the text does not show it so (a symbol run on across a comment).
  std::string written_symbol(const NameEntry& symbol, int after) const {
    // The characters back from its end to a character that ends a symbol, ":" left out.
    int end = symbol_end(text_, after);
    int start = end + 1;
    while (start > 0 && std::string_view(" ()*+=;").find(text_.chars[start - 1]) == std::string_view::npos) --start;
    std::string text;
    for (int i = start; i <= end; ++i) {
      if (text_.chars[i] != ':') text += text_.chars[i];
    }
    if (!symbol.polarity && !text.empty() && text.front() == '/') text.erase(text.begin());
    // Its last 8 characters, blanks in front, are the name kept.
    size_t kept = std::min<size_t>(text.size(), 8);
    bool same = std::all_of(symbol.name, symbol.name + 8 - kept, [](char c) { return c == ' '; }) &&
                std::equal(text.end() - static_cast<std::ptrdiff_t>(kept), text.end(), symbol.name + 8 - kept);
    return same ? text : "";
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
      pin_names_[pin] = {written_symbol(entry, after), after, operator_after(scan.flags)};
    }
  }

  // "pin 12 (ADDRESS15)", with the name as the pin list writes it.
  std::string written_pin(int pin) const {
    const std::string& name = pin_names_[pin].text;
    return "pin " + std::to_string(pin) + " (" + (name.empty() ? pin_name(pin) : name) + ")";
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
        WarningFacts facts;
        facts.names = {written_pin(other), written_pin(pin)};
        facts.kept = trimmed(entry.name);
        facts.pin = find_pin(device_, run_.pins, entry.name);
        warn_at_symbol(WarningKind::names_alike, pin_names_[pin].after, facts);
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
      WarningFacts facts;
      facts.name = written;
      facts.text = name;
      facts.pin = pin;
      facts.kept = trimmed(symbol.name);
      warn_at_symbol(WarningKind::significant_match, after, facts);
    };
    for (const RecordedEquation& eq : record_.equations) {
      check(eq.output, eq.pin, eq.output_after);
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
          WarningFacts facts;
          facts.name = written_pin(literal.pin);
          facts.text = pin_name(bypass.pin);
          facts.line = bypass.line + header_lines;
          warn_at_symbol(WarningKind::feedback_before_bypass, literal.after, facts);
        }
      }
    }
  }

  // A device whose fuse list holds no bypass cells hands a programmer every set
  // registered: one warning, at the first "=" equation, naming the sets that the
  // design makes combinatorial.
  void check_bypass_in_file() {
    if (device_.jedec_bypass_line) return;
    WarningFacts facts;
    for (int set = 1; set <= device_.output_set_count; ++set) {
      if (output_set(run_.fuses, set).bypass) facts.names.push_back(output_set_text(device_, set));
    }
    for (const RecordedEquation& eq : record_.equations) {
      if (eq.registered || facts.names.empty()) continue;
      warn_at_symbol(WarningKind::bypass_not_in_file, eq.output_after, facts);
      return;
    }
  }

  // ":+:" reads as "+": the language has no exclusive OR. An enable clause is
  // one more term of the sum and enables nothing.
  void check_xors_and_clauses() {
    for (const RecordedEquation& eq : record_.equations) {
      for (int after : eq.xors) {
        int first = after;  // the first colon of ":+:", blanks allowed inside
        while (first > 0 && (text_.chars[first - 1] == '+' || text_.chars[first - 1] == ':' ||
                             is_blank_like(text_.chars[first - 1]))) {
          --first;
        }
        while (text_.chars[first] != ':') ++first;
        TextPlace place = char_place(text_, first);
        place.length = after - first + 1;
        WarningFacts facts;
        facts.name = pin_name(eq.pin);
        warn(WarningKind::xor_read_as_or, place, facts);
      }
      if (text_.chars[eq.compiled_from] == '(') {
        WarningFacts facts;
        facts.name = pin_name(eq.pin);
        warn(WarningKind::enable_clause_ored, char_place(text_, eq.compiled_from), facts);
      }
    }
  }

  struct WrittenPinName {
    std::string text;  // empty when the text does not show it
    int after;         // where the cursor rested after it
    char followed_by;  // the operator that ended the name, or 0
  };

  // The operator mark the scanner stands on, "/" aside; 0 for none.
  static char operator_after(const ScanFlags& flags) {
    if (flags.equal) return '=';
    if (flags.star) return '*';
    if (flags.plus) return '+';
    if (flags.left_paren) return '(';
    if (flags.right_paren) return ')';
    return 0;
  }

  // The design-file line of the pin list that holds fewer names than every
  // other full line before the names ran into the equations (a name left out
  // in the middle); 0 when no one line stands out so.
  int short_pin_line(int overrun_pin) const {
    std::vector<int> lines;
    for (int pin = 1; pin < overrun_pin; ++pin) lines.push_back(symbol_line(text_, pin_names_[pin].after));
    return line_of_fewer_names(lines);
  }

  // An operator after a pin name before the last is never part of a pin list:
  // the list is short, and the equations' names filled it up. (After the last
  // name the compiler itself reports it.)
  void check_pin_list_overrun() {
    for (int pin = 1; pin < device_.pin_count; ++pin) {
      char mark = pin_names_[pin].followed_by;
      if (mark == 0) continue;
      WarningFacts facts;
      facts.name = pin_name(pin);
      facts.pin = pin;
      facts.text = std::string(1, mark);
      facts.count = device_.pin_count;
      facts.line = short_pin_line(pin);
      warn_at_symbol(WarningKind::pin_list_overrun, pin_names_[pin].after, facts);
      return;
    }
  }

  const DeviceProfile& device_;
  const DesignState& run_;
  const DesignText& text_;
  const CompileRecord& record_;
  const WrittenLines& lines_;
  std::vector<DesignWarning> warnings_;
  WrittenPinName pin_names_[max_pins + 1] = {};
};

}  // namespace

// A warning that --werror makes stop the run is labelled an error, as it is one.
DiagnosticSeverity reported_severity(const DesignWarning& finding, const Strictness& strictness) {
  DiagnosticSeverity warning = strictness.werror ? DiagnosticSeverity::error : DiagnosticSeverity::warning;
  switch (finding.severity) {
    case Severity::note: return DiagnosticSeverity::note;
    case Severity::warning: return warning;
    case Severity::departure: return strictness.lenient ? warning : DiagnosticSeverity::error;
  }
  return DiagnosticSeverity::error;
}

bool stops_build(const std::vector<DesignWarning>& findings, const Strictness& strictness) {
  return std::any_of(findings.begin(), findings.end(), [&](const DesignWarning& finding) {
    return reported_severity(finding, strictness) == DiagnosticSeverity::error;
  });
}

ShortPinList short_pin_list(const DeviceProfile& device, const DesignText& text) {
  ScanState scan{{}, {}, true};
  reset_scan(text, scan);
  scan_next(text, scan);
  std::vector<int> lines;
  ShortPinList found;
  for (int pin = 1; pin <= device.pin_count && !scan.cursor.ended; ++pin) {
    NameEntry entry;
    scan_symbol(text, scan, entry);
    lines.push_back(symbol_line(text, text_index(text, scan.cursor)));
    const ScanFlags& f = scan.flags;
    bool operator_follows = f.equal || f.star || f.plus || f.left_paren || f.right_paren;
    if (operator_follows && found.names == 0) found.names = pin - 1;
  }
  found.line = line_of_fewer_names(lines);
  return found;
}

std::vector<DesignWarning> check_loaded_text(const DesignText& text, const WrittenLines& lines) {
  std::vector<DesignWarning> warnings;
  check_cut_lines(text, lines, warnings);
  check_stored_limits(text, lines, warnings);
  return warnings;
}

std::vector<DesignWarning> check_design(const DeviceProfile& device, const DesignState& run,
                                        const CompileRecord& record, const WrittenLines& lines) {
  return Checker(device, run, record, lines).run();
}

std::vector<PairUsage> pair_usage(const DeviceProfile& device, const DesignState& run) {
  std::vector<PairUsage> pairs;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!is_output_pin(device, pin) || !is_pair_first_pin(device, pin)) continue;
    int partner = device.pins[pin].partner;
    pairs.push_back(PairUsage{pin, partner, run.tables.term_count[pin] + run.tables.term_count[partner]});
  }
  std::sort(pairs.begin(), pairs.end(), [&](const PairUsage& a, const PairUsage& b) {
    return pair_low_row(device, a.first_pin) < pair_low_row(device, b.first_pin);
  });
  return pairs;
}

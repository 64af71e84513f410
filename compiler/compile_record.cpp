#include "compiler/compile_record.h"

namespace {

// A symbol of 8 blanks was not taken from the text: the text had ended before it.
bool from_text(const NameEntry& symbol) {
  for (char c : symbol.name) {
    if (c != ' ') return true;
  }
  return false;
}

}  // namespace

void CompileRecord::start(int pin_list_end) {
  *this = CompileRecord{};
  compiled = true;
  this->pin_list_end = pin_list_end;
}

void CompileRecord::searched(const NameEntry& symbol, const ScanFlags& flags, int after) {
  if (!flags.equal && from_text(symbol)) pass_over(symbol, after);
}

void CompileRecord::equation(const NameEntry& output, int pin, bool registered, int line, int compiled_from) {
  close_span(compiled_from);
  equations.push_back(RecordedEquation{output, pin, registered, line, compiled_from, {}, {}});
  reading_ = Reading::terms;
}

void CompileRecord::literal(const NameEntry& symbol, int pin, int row, int after) {
  std::vector<RecordedTerm>& terms = equations.back().terms;
  if (terms.empty() || terms.back().row != row) terms.push_back(RecordedTerm{row, {}});
  terms.back().literals.push_back(RecordedSymbol{symbol, pin, after});
}

// The symbol after an equation either starts the next one ("="), leads into a
// clause or text that the search passes over ("("), or ends compilation.
void CompileRecord::after_equation(const NameEntry& symbol, const ScanFlags& flags, int line, int after) {
  if (flags.equal || flags.left_paren) {
    reading_ = Reading::output;
    if (flags.left_paren) pass_over(symbol, after);
    return;
  }
  reading_ = Reading::after_equation;
  if (from_text(symbol)) {
    // The compiler ends without an error exit when this symbol was the text's last.
    end = CompileEnd::not_an_equation;
    end_symbol = symbol;
    end_line = line;
  }
}

void CompileRecord::ended(const NameEntry& symbol, int line, int pin) {
  switch (reading_) {
    case Reading::output: end = pin != 0 ? CompileEnd::invalid_output : CompileEnd::unknown_output; break;
    case Reading::terms: end = pin != 0 ? CompileEnd::invalid_input : CompileEnd::unknown_input; break;
    case Reading::after_equation: end = CompileEnd::not_an_equation; break;
  }
  end_symbol = symbol;
  end_line = line;
  end_pin = pin;
}

void CompileRecord::skipped(int from, int to) { equations.back().skips.push_back(RecordedSkip{from, to}); }

void CompileRecord::finish(int at) {
  end_at = at;
  close_span(at);
}

void CompileRecord::pass_over(const NameEntry& symbol, int after) {
  if (!span_open_) passed.emplace_back();
  span_open_ = true;
  passed.back().symbols.push_back(RecordedSymbol{symbol, 0, after});
}

void CompileRecord::close_span(int to) {
  if (span_open_) passed.back().to = to;
  span_open_ = false;
}

#include "compiler/compile_record.h"

namespace {

// A symbol of 8 blanks was not taken from the text: the text had ended before it.
bool from_text(const char (&name)[8]) {
  for (char c : name) {
    if (c != ' ') return true;
  }
  return false;
}

}  // namespace

void CompileRecord::start(int list_end) {
  *this = CompileRecord{};
  compiled = true;
  pin_list_end = list_end;
}

void CompileRecord::searched(const NameEntry& symbol, const ScanFlags& flags, int after) {
  if (!flags.equal && from_text(symbol.name)) pass_over(symbol, after);
}

void CompileRecord::equation(const NameEntry& output, int output_after, int pin, bool registered, int line,
                             int compiled_from) {
  close_span(compiled_from);
  equations.push_back(RecordedEquation{output, output_after, pin, registered, line, compiled_from, {}, {}, {}});
}

void CompileRecord::literal(const NameEntry& symbol, int pin, int row, int after) {
  std::vector<RecordedTerm>& terms = equations.back().terms;
  if (terms.empty() || terms.back().row != row) terms.push_back(RecordedTerm{row, {}});
  terms.back().literals.push_back(RecordedSymbol{symbol, pin, after});
}

// The symbol after an equation either starts the next one ("="), leads into a
// clause or text that the search passes over ("("), or ends compilation (ended).
void CompileRecord::after_equation(const NameEntry& symbol, const ScanFlags& flags, int after) {
  if (flags.left_paren) pass_over(symbol, after);
}

// The text's own end after the last equation is no error exit: a symbol of 8
// blanks was never read.
void CompileRecord::ended(const DesignError& error) {
  if (error.kind != DesignErrorKind::misplaced_symbol || from_text(error.symbol)) end = error;
}

void CompileRecord::skipped(int from, int to) { equations.back().skips.push_back(RecordedSkip{from, to}); }

void CompileRecord::xor_read(int after) { equations.back().xors.push_back(after); }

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

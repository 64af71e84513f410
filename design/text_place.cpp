#include "design/text_place.h"

#include <algorithm>

namespace {

// Characters that end a symbol, or that the scanner passes over between symbols.
bool outside_symbols(char c) {
  for (char s : {' ', '\t', '(', ')', '*', '+', '=', ';'}) {
    if (c == s) return true;
  }
  return false;
}

bool is_operator(char c) { return c == '(' || c == ')' || c == '*' || c == '+' || c == '='; }

// The first character of the symbol whose characters run back from `last` on
// its line: after the one operator the scanner skips, the next character is
// the symbol's first whatever it is ("A * (B" reads "(B").
int symbol_first(const DesignText& text, int line, int last) {
  int start = text.line_start[line];
  int first = last;
  while (first > start && !outside_symbols(text.chars[first - 1])) --first;
  if (first > start && is_operator(text.chars[first - 1])) {
    int before = first - 2;
    while (before >= 0 && text.chars[before] == ' ') --before;
    if (before >= 0 && is_operator(text.chars[before])) --first;
  }
  return first;
}

// Between a symbol's last character and the one that ended it the scanner passes
// over only blanks, line ends, the ";" that cut a line, colons and the plus of ':+:'.
bool passed_after_symbol(char c) { return c == ' ' || c == ';' || c == ':' || c == '+'; }

}  // namespace

int stored_line_of(const DesignText& text, int index) {
  const int* first = text.line_start + 1;
  const int* last = text.line_start + 1 + text.line_count;
  return std::max(1, static_cast<int>(std::upper_bound(first, last, index) - first));
}

TextPlace char_place(const DesignText& text, int index) {
  if (text.line_count == 0) return {};
  int line = stored_line_of(text, index);
  return TextPlace{line, index - text.line_start[line] + 1, 1};
}

TextPlace symbol_place(const DesignText& text, int after) {
  if (text.line_count == 0) return {};
  int last = std::min(after, text.char_count) - 1;
  while (last > 0 && passed_after_symbol(text.chars[last])) --last;
  last = std::max(last, 0);
  int line = stored_line_of(text, last);
  int first = symbol_first(text, line, last);
  // A symbol at the start of a line that follows a name cut by its comment
  // ("A0;" stored as "A0; ") began on that line.
  int start = text.line_start[line];
  if (first == start && line > 1 && start >= 3 && text.chars[start - 1] == ' ' && text.chars[start - 2] == ';' &&
      !outside_symbols(text.chars[start - 3])) {
    last = start - 3;
    --line;
    first = symbol_first(text, line, last);
  }
  return TextPlace{line, first - text.line_start[line] + 1, last - first + 1};
}

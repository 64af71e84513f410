#pragma once
// Design bodies for the front-end tests, as lines of text: stored directly into a
// DesignText, or written as design-file lines.

#include <cstring>
#include <string>
#include <vector>

#include "design/design_text.h"

// Stores `lines` as the loader leaves them: each line is taken as already in stored
// form (no TABs, no blank runs, cut after its first ";") and gets its closing blank.
inline void store_lines(DesignText& text, const std::vector<std::string>& lines) {
  text = DesignText{};
  for (const std::string& line : lines) {
    int n = ++text.line_count;
    text.line_start[n] = text.char_count;
    std::memcpy(text.chars + text.char_count, line.data(), line.size());
    text.char_count += static_cast<int>(line.size());
    text.chars[text.char_count++] = ' ';
    text.line_length[n] = text.char_count - text.line_start[n];
  }
}

// "P<first>" .. "P<last>" as the words of lines of ten names each, for pin lists.
inline std::vector<std::string> numbered_names(int first, int last) {
  std::vector<std::string> lines;
  for (int i = first; i <= last; ++i) {
    if ((i - first) % 10 == 0) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back().append("P").append(std::to_string(i));
  }
  return lines;
}

// The lines as design-file bytes, each ended by CR LF.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

// A symbol's 8-character name as the scanner stores it: right-aligned, blank-filled.
// A longer symbol keeps its first 8 characters.
inline std::string padded(const std::string& symbol) {
  if (symbol.size() >= 8) return symbol.substr(0, 8);
  return std::string(8 - symbol.size(), ' ') + symbol;
}

inline bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

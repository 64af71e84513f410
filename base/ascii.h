#pragma once
// The text helpers every layer shares: design files, names and answers are
// ASCII, so upper case and blanks are those of ASCII alone, whatever the locale.

#include <string>
#include <string_view>

inline char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `text` without its leading and trailing blanks.
inline std::string trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A name of 8 characters (a symbol's, a pin's) without its blanks.
inline std::string trimmed(const char (&name)[8]) { return trimmed(std::string_view(name, 8)); }

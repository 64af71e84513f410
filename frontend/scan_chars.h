#pragma once
// The classes of stored characters on which the scanner's steps and its symbol
// reader agree: the marks a character sets, the plain characters of symbols, and
// the characters only the general step handles.

#include <array>
#include <bit>
#include <cstdint>

#include "frontend/scanner.h"

namespace scan_chars {

constexpr void set_character_marks(ScanFlags& flags, char c) {
  flags.left_paren = c == '(';
  flags.star = c == '*';
  flags.plus = c == '+';
  flags.slash = c == '/';
  flags.equal = c == '=';
  flags.right_paren = c == ')';
}

// The marks of a step onto each character straight from the one before it: only
// that character's own mark.
inline constexpr std::array<ScanFlags, 256> marks_of = [] {
  std::array<ScanFlags, 256> marks{};
  for (int c = 0; c < 256; ++c) set_character_marks(marks[c], static_cast<char>(c));
  return marks;
}();

// Plain characters: none of blank, TAB, ';', ':' and the operators, so that a
// step onto one sets no mark.
inline constexpr std::array<bool, 256> plain_characters = [] {
  std::array<bool, 256> plain{};
  plain.fill(true);
  for (unsigned char c : {' ', '\t', ';', ':', '+', '(', '*', '/', '=', ')'}) plain[c] = false;
  return plain;
}();

inline bool is_plain(char c) { return plain_characters[static_cast<unsigned char>(c)]; }

// The operators that end a symbol after its plain characters: all but "/",
// which becomes part of it.
inline constexpr std::array<bool, 256> ends_plain_run = [] {
  std::array<bool, 256> ends{};
  for (unsigned char c : {'+', '(', '*', '=', ')'}) ends[c] = true;
  return ends;
}();

// The characters the usual step cannot step onto: the blank, comment and colon
// rules are about them.
inline bool needs_general_step(char c) { return c == ' ' || c == '\t' || c == ';' || c == ':'; }

// A symbol's last 8 characters, right-aligned in a word of blanks: each new one
// enters at the top byte (name[7] on a little-endian machine) and pushes the
// others down.
inline void take_char(uint64_t& name, char c) {
  static_assert(std::endian::native == std::endian::little);
  name = (name >> 8) | (uint64_t{static_cast<unsigned char>(c)} << 56);
}

}  // namespace scan_chars

#pragma once
// The classes of stored characters on which the scanner's steps and its symbol
// reader agree, all derived from one table of the operators and the marks they
// set, and the few characters with rules of their own.

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>

#include "base/words.h"
#include "frontend/scanner.h"

namespace scan_chars {

// The operators and the mark a step onto each sets.
struct Operator {
  char c;
  bool ScanFlags::*mark;
};
inline constexpr Operator operators[] = {
    {'(', &ScanFlags::left_paren}, {'*', &ScanFlags::star},  {'+', &ScanFlags::plus},
    {'/', &ScanFlags::slash},      {'=', &ScanFlags::equal}, {')', &ScanFlags::right_paren},
};

// The characters of the general step's own rules: blanks, the comment and the colon.
inline constexpr char general_step_characters[] = {' ', '\t', ';', ':'};

// Marks named, not placed: a ScanFlags with the given marks set, and its bytes
// as one word (one byte a mark), so that a test of several marks is one AND.
constexpr ScanFlags flags_with(std::initializer_list<bool ScanFlags::*> marks) {
  ScanFlags flags{};
  for (bool ScanFlags::*mark : marks) flags.*mark = true;
  return flags;
}
static_assert(sizeof(ScanFlags) == sizeof(uint64_t), "the marks are read as one word");
constexpr uint64_t marks_word(const ScanFlags& flags) { return std::bit_cast<uint64_t>(flags); }

// The marks of the operators that end a symbol, which scan_symbol skips before
// one: every operator's but the inversion mark's.
inline constexpr uint64_t symbol_operator_marks = marks_word(flags_with(
    {&ScanFlags::left_paren, &ScanFlags::star, &ScanFlags::plus, &ScanFlags::equal, &ScanFlags::right_paren}));
inline constexpr uint64_t slash_mark = marks_word(flags_with({&ScanFlags::slash}));
inline constexpr uint64_t blank_mark = marks_word(flags_with({&ScanFlags::blank_before}));

inline bool any_mark(const ScanFlags& flags, uint64_t marks) { return (marks_word(flags) & marks) != 0; }

constexpr void set_character_marks(ScanFlags& flags, char c) {
  for (const Operator& op : operators) flags.*op.mark = c == op.c;
}

// The marks of a step onto each character straight from the one before it: only
// that character's own mark.
inline constexpr std::array<ScanFlags, 256> marks_of = [] {
  std::array<ScanFlags, 256> marks{};
  for (int c = 0; c < 256; ++c) set_character_marks(marks[c], static_cast<char>(c));
  return marks;
}();

// The characters the usual step cannot step onto: the blank, comment and colon
// rules are about them.
inline constexpr std::array<bool, 256> general_step_table = [] {
  std::array<bool, 256> general{};
  for (char c : general_step_characters) general[static_cast<unsigned char>(c)] = true;
  return general;
}();

inline bool needs_general_step(char c) { return general_step_table[static_cast<unsigned char>(c)]; }

// Plain characters: no operator and none of the general step's, so that a step
// onto one sets no mark.
inline constexpr std::array<bool, 256> plain_characters = [] {
  std::array<bool, 256> plain{};
  for (int c = 0; c < 256; ++c) plain[c] = !general_step_table[c] && marks_word(marks_of[c]) == 0;
  return plain;
}();

inline bool is_plain(char c) { return plain_characters[static_cast<unsigned char>(c)]; }

// The operators that end a symbol after its plain characters: all but "/",
// which becomes part of it.
inline constexpr std::array<bool, 256> ends_plain_run = [] {
  std::array<bool, 256> ends{};
  for (int c = 0; c < 256; ++c) ends[c] = (marks_word(marks_of[c]) & symbol_operator_marks) != 0;
  return ends;
}();

// A symbol's last 8 characters, right-aligned in a word of blanks: each new one
// enters at the top byte (name[7], base/words.h) and pushes the others down.
inline void take_char(uint64_t& name, char c) { name = (name >> 8) | (uint64_t{static_cast<unsigned char>(c)} << 56); }

}  // namespace scan_chars

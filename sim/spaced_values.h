#pragma once
// The values of a vector line laid out one blank apart (the usual layout),
// read a chunk of the line at a time: the table reader's inner loop.

#include <cstddef>
#include <cstdint>

// The two-bit codes (FunctionTable::codes) of `count` values at first[0],
// first[2], ..., each followed by a blank or a TAB: 1 for H or 1, 2 for L or 0,
// 0 for X, 3 for any other character. Value c's code is ORed into bits
// 2 (c % 32) and up of codes[c / 32]. False when a character after a value is
// not a blank or a TAB. Reads first[0] to first[2 count - 1] only.
bool spaced_codes(const char* first, size_t count, uint64_t* codes);

// The same rule, one value at a time: what the chunked paths are checked against.
bool spaced_codes_plain(const char* first, size_t count, uint64_t* codes);

// The chunked paths this machine has, by name ("sse2", "avx2"), each callable
// here (for the tests); the first one is what spaced_codes uses.
struct SpacedCodesPath {
  const char* name;
  bool (*read)(const char* first, size_t count, uint64_t* codes);
};
int spaced_codes_paths(SpacedCodesPath* paths);  // fills up to 2, returns how many

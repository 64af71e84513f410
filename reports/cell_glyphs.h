#pragma once
// Eight cells to characters in one step: for every byte value of a row of cells
// (fuses/fuse_map.h, bit j = the j-th cell), the eight characters a report
// prints for them.

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>

struct CellGlyphs {
  std::array<std::array<char, 8>, 256> of_byte;
};

constexpr CellGlyphs make_cell_glyphs(char intact, char blown) {
  CellGlyphs glyphs{};
  for (int value = 0; value < 256; ++value) {
    for (int j = 0; j < 8; ++j) glyphs.of_byte[value][j] = (value >> j) & 1 ? blown : intact;
  }
  return glyphs;
}

// The characters of the 64 cells in eight bytes, a loop of fixed length.
inline void write_64_cell_glyphs(const CellGlyphs& glyphs, const uint8_t* bytes, char* out) {
  for (int k = 0; k < 8; ++k) std::memcpy(out + 8 * k, glyphs.of_byte[bytes[k]].data(), 8);
}

// Writes the characters of `cells` cells (a multiple of 8) from `bytes` to `out`,
// 64 at a time while they last.
inline void write_cell_glyphs(const CellGlyphs& glyphs, const uint8_t* bytes, int cells, char* out) {
  assert(cells >= 0 && cells % 8 == 0);
  int k = 0;
  for (; k + 8 <= cells / 8; k += 8) write_64_cell_glyphs(glyphs, bytes + k, out + 8 * k);
  for (; k < cells / 8; ++k) std::memcpy(out + 8 * k, glyphs.of_byte[bytes[k]].data(), 8);
}

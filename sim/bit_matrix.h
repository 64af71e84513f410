#pragma once
// 64 x 64 bit matrices: turning 64 vectors' rows of bits into 64 signals' lanes.

#include <cstdint>

namespace bit_matrix_detail {

// One step of the transpose: the blocks of `width` bits off the diagonal swapped.
template <int width, uint64_t mask>
inline void swap_blocks(uint64_t (&a)[64]) {
  for (int k = 0; k < 64; k += 2 * width) {
    for (int i = k; i < k + width; ++i) {
      uint64_t t = ((a[i] >> width) ^ a[i + width]) & mask;
      a[i] ^= t << width;
      a[i + width] ^= t;
    }
  }
}

}  // namespace bit_matrix_detail

// Transposes in place: bit j of word i goes to bit i of word j.
inline void transpose64(uint64_t (&a)[64]) {
  using namespace bit_matrix_detail;
  swap_blocks<32, 0x00000000FFFFFFFFULL>(a);
  swap_blocks<16, 0x0000FFFF0000FFFFULL>(a);
  swap_blocks<8, 0x00FF00FF00FF00FFULL>(a);
  swap_blocks<4, 0x0F0F0F0F0F0F0F0FULL>(a);
  swap_blocks<2, 0x3333333333333333ULL>(a);
  swap_blocks<1, 0x5555555555555555ULL>(a);
}

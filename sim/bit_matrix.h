#pragma once
// 64 x 64 bit matrices: turning 64 vectors' rows of bits into 64 signals' lanes.

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bit_matrix_detail {

// One step of the transpose: the blocks of `width` bits off the diagonal swapped.
template <int width, uint64_t mask>
inline void swap_blocks(uint64_t (&a)[64]) {
#if defined(__SSE2__)
  // The same, for two neighbouring words at once: with a width of 2 or more
  // both lie in one block, and so do their partners `width` words on.
  if constexpr (width >= 2) {
    const __m128i m = _mm_set1_epi64x(static_cast<long long>(mask));
    for (int k = 0; k < 64; k += 2 * width) {
      for (int i = k; i < k + width; i += 2) {
        __m128i* low = reinterpret_cast<__m128i*>(a + i);
        __m128i* high = reinterpret_cast<__m128i*>(a + i + width);
        __m128i x = _mm_loadu_si128(low);
        __m128i y = _mm_loadu_si128(high);
        __m128i t = _mm_and_si128(_mm_xor_si128(_mm_srli_epi64(x, width), y), m);
        _mm_storeu_si128(low, _mm_xor_si128(x, _mm_slli_epi64(t, width)));
        _mm_storeu_si128(high, _mm_xor_si128(y, t));
      }
    }
    return;
  }
#endif
  for (int k = 0; k < 64; k += 2 * width) {
    for (int i = k; i < k + width; ++i) {
      uint64_t t = ((a[i] >> width) ^ a[i + width]) & mask;
      a[i] ^= t << width;
      a[i + width] ^= t;
    }
  }
}

}  // namespace bit_matrix_detail

// Transposes in place: bit j of word i goes to bit i of word j. Chosen once
// for the machine: AVX2 where it has it, else transpose64_words.
void transpose64(uint64_t (&a)[64]);

// The same, two words a step (SSE2) where the machine has that, else one.
inline void transpose64_words(uint64_t (&a)[64]) {
  using namespace bit_matrix_detail;
  swap_blocks<32, 0x00000000FFFFFFFFULL>(a);
  swap_blocks<16, 0x0000FFFF0000FFFFULL>(a);
  swap_blocks<8, 0x00FF00FF00FF00FFULL>(a);
  swap_blocks<4, 0x0F0F0F0F0F0F0F0FULL>(a);
  swap_blocks<2, 0x3333333333333333ULL>(a);
  swap_blocks<1, 0x5555555555555555ULL>(a);
}

// The paths transpose64 may take on this machine, by name, for the tests.
struct TransposePath {
  const char* name;
  void (*transpose)(uint64_t (&a)[64]);
};
int transpose64_paths(TransposePath* paths);  // fills up to 2, returns how many

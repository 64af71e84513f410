#include "sim/bit_matrix.h"

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ZEDRAX_X86_TRANSPOSE 1
#endif

namespace {

#if defined(ZEDRAX_X86_TRANSPOSE)
// One step of the transpose, four words a step: x holds the low words of four
// pairs, y their partners `width` words on; the blocks of `width` bits off the
// diagonal are swapped as in swap_blocks.
[[gnu::target("avx2")]] inline void swap4(__m256i& x, __m256i& y, int width, uint64_t mask) {
  const __m256i m = _mm256_set1_epi64x(static_cast<long long>(mask));
  const __m128i shift = _mm_cvtsi32_si128(width);
  __m256i t = _mm256_and_si256(_mm256_xor_si256(_mm256_srl_epi64(x, shift), y), m);
  x = _mm256_xor_si256(x, _mm256_sll_epi64(t, shift));
  y = _mm256_xor_si256(y, t);
}

[[gnu::target("avx2")]] inline __m256i load4(const uint64_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::target("avx2")]] inline void store4(uint64_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Widths 4 and up: the four neighbouring words of a block and their partners
// are each one load. Width 2: words 0 1 4 5 and 2 3 6 7 of eight, gathered by
// 128-bit halves. Width 1: the even and the odd words of eight, gathered by
// 64-bit halves of each 128-bit lane.
[[gnu::target("avx2")]] void avx2_transpose(uint64_t (&a)[64]) {
  constexpr uint64_t masks[] = {0x00000000FFFFFFFFULL, 0x0000FFFF0000FFFFULL, 0x00FF00FF00FF00FFULL,
                                0x0F0F0F0F0F0F0F0FULL};
  int step = 0;
  for (int width = 32; width >= 4; width /= 2, ++step) {
    for (int k = 0; k < 64; k += 2 * width) {
      for (int i = k; i < k + width; i += 4) {
        __m256i x = load4(a + i);
        __m256i y = load4(a + i + width);
        swap4(x, y, width, masks[step]);
        store4(a + i, x);
        store4(a + i + width, y);
      }
    }
  }
  for (int i = 0; i < 64; i += 8) {
    __m256i v0 = load4(a + i);
    __m256i v1 = load4(a + i + 4);
    __m256i x = _mm256_permute2x128_si256(v0, v1, 0x20);
    __m256i y = _mm256_permute2x128_si256(v0, v1, 0x31);
    swap4(x, y, 2, 0x3333333333333333ULL);
    store4(a + i, _mm256_permute2x128_si256(x, y, 0x20));
    store4(a + i + 4, _mm256_permute2x128_si256(x, y, 0x31));
  }
  for (int i = 0; i < 64; i += 8) {
    __m256i v0 = load4(a + i);
    __m256i v1 = load4(a + i + 4);
    __m256i x = _mm256_unpacklo_epi64(v0, v1);
    __m256i y = _mm256_unpackhi_epi64(v0, v1);
    swap4(x, y, 1, 0x5555555555555555ULL);
    store4(a + i, _mm256_unpacklo_epi64(x, y));
    store4(a + i + 4, _mm256_unpackhi_epi64(x, y));
  }
}

bool has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

using Transpose = void (*)(uint64_t (&)[64]);

Transpose chosen_transpose() {
#if defined(ZEDRAX_X86_TRANSPOSE)
  if (has_avx2()) return avx2_transpose;
#endif
  return transpose64_words;
}

const Transpose chosen = chosen_transpose();

}  // namespace

void transpose64(uint64_t (&a)[64]) { chosen(a); }

int transpose64_paths(TransposePath* paths) {
  int n = 0;
#if defined(ZEDRAX_X86_TRANSPOSE)
  if (has_avx2()) paths[n++] = {"avx2", avx2_transpose};
#endif
  paths[n++] = {"words", transpose64_words};
  return n;
}

#include "sim/spaced_values.h"

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ZEDRAX_X86_CHUNKS 1
#endif

namespace {

uint64_t value_code(char c) {
  switch (c) {
    case 'H':
    case '1': return 1;
    case 'L':
    case '0': return 2;
    case 'X': return 0;
    default: return 3;
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

#if defined(ZEDRAX_X86_CHUNKS)
// ORs the codes of values first .. first + n - 1 (n <= 32, as 2 n bits of
// `code`) into place: they may straddle two words.
void put_codes(uint64_t code, size_t first, size_t n, uint64_t* codes) {
  size_t shift = 2 * (first % 32);
  codes[first / 32] |= code << shift;
  if (shift + 2 * n > 64) codes[first / 32 + 1] |= code >> (64 - shift);
}

// A chunk of 2 k bytes (k values and their blanks) gives four masks of one bit
// a byte: H or 1, L or 0, X, blank or TAB. Values stand at the even bytes, so
// that value j's bits are bit 2 j of each mask, already where its code goes:
// bit 2 j of the code is H or a bad value, bit 2 j + 1 is L or a bad value.
// False (through `bad_blank`) when an odd byte is not a blank.
inline uint64_t chunk_code(uint64_t high, uint64_t low, uint64_t x, uint64_t blank, uint64_t even, bool& bad_blank) {
  bad_blank |= (~blank & (even << 1)) != 0;
  uint64_t bad = ~(high | low | x) & even;
  return ((high | bad) & even) | ((low | bad) & even) << 1;
}

bool sse2_codes(const char* first, size_t count, uint64_t* codes) {
  if (count < 8) return spaced_codes_plain(first, count, codes);
  const __m128i one = _mm_set1_epi8('1'), h = _mm_set1_epi8('H'), zero = _mm_set1_epi8('0'), l = _mm_set1_epi8('L');
  const __m128i x = _mm_set1_epi8('X'), space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
  bool bad_blank = false;
  auto chunk = [&](size_t c) {  // values c .. c + 7
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 2 * c));
    auto mask = [](__m128i m) { return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))); };
    uint64_t code =
        chunk_code(mask(_mm_or_si128(_mm_cmpeq_epi8(v, one), _mm_cmpeq_epi8(v, h))),
                   mask(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, l))), mask(_mm_cmpeq_epi8(v, x)),
                   mask(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab))), 0x5555, bad_blank);
    put_codes(code, c, 8, codes);
  };
  size_t c = 0;
  for (; c + 8 <= count; c += 8) chunk(c);
  // The last values by a chunk that overlaps the one before: ORing a code twice changes nothing.
  if (c < count) chunk(count - 8);
  return !bad_blank;
}

[[gnu::target("avx2")]] inline uint64_t avx2_mask(__m256i v, char a, char b) {
  __m256i m = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(a)), _mm256_cmpeq_epi8(v, _mm256_set1_epi8(b)));
  return static_cast<uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(m)));
}

// Values c .. c + 15 and their blanks; with `wide`, c .. c + 31 (two loads, one scalar step).
[[gnu::target("avx2")]] inline uint64_t avx2_chunk(const char* first, size_t c, bool wide, bool& bad_blank) {
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + 2 * c));
  uint64_t high = avx2_mask(v, '1', 'H'), low = avx2_mask(v, '0', 'L'), x = avx2_mask(v, 'X', 'X');
  uint64_t blank = avx2_mask(v, ' ', '\t');
  if (!wide) return chunk_code(high, low, x, blank, 0x55555555, bad_blank);
  __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + 2 * c + 32));
  high |= avx2_mask(w, '1', 'H') << 32, low |= avx2_mask(w, '0', 'L') << 32, x |= avx2_mask(w, 'X', 'X') << 32;
  blank |= avx2_mask(w, ' ', '\t') << 32;
  return chunk_code(high, low, x, blank, 0x5555555555555555ULL, bad_blank);
}

[[gnu::target("avx2")]] bool avx2_codes(const char* first, size_t count, uint64_t* codes) {
  if (count < 16) return sse2_codes(first, count, codes);
  bool bad_blank = false;
  size_t c = 0;
  for (; c + 32 <= count; c += 32) codes[c / 32] |= avx2_chunk(first, c, true, bad_blank);
  if (c + 16 <= count) put_codes(avx2_chunk(first, c, false, bad_blank), c, 16, codes), c += 16;
  if (c < count) put_codes(avx2_chunk(first, count - 16, false, bad_blank), count - 16, 16, codes);
  return !bad_blank;
}

bool has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

using Reader = bool (*)(const char*, size_t, uint64_t*);

Reader chosen_reader() {
#if defined(ZEDRAX_X86_CHUNKS)
  return has_avx2() ? avx2_codes : sse2_codes;
#else
  return spaced_codes_plain;
#endif
}

const Reader reader = chosen_reader();

}  // namespace

bool spaced_codes_plain(const char* first, size_t count, uint64_t* codes) {
  bool blanks = true;
  for (size_t c = 0; c < count; ++c) {
    codes[c / 32] |= value_code(first[2 * c]) << (2 * (c % 32));
    blanks = blanks && is_blank(first[2 * c + 1]);
  }
  return blanks;
}

bool spaced_codes(const char* first, size_t count, uint64_t* codes) { return reader(first, count, codes); }

int spaced_codes_paths(SpacedCodesPath* paths) {
  int n = 0;
#if defined(ZEDRAX_X86_CHUNKS)
  if (has_avx2()) paths[n++] = {"avx2", avx2_codes};
  paths[n++] = {"sse2", sse2_codes};
#else
  (void)paths;
#endif
  return n;
}

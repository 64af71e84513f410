#pragma once
// Bytes taken eight (or sixteen) at a time, for the tuned paths: the loader's
// compaction, the record layer's line reader, the scanner's names, the pin index
// and the fuse map's rows. Every such load goes through here, so that the one
// assumption they share is stated and checked once: the machine is
// little-endian, so the byte at the lowest address is the word's lowest byte
// (bits 0-7), and a byte's flag found by countr_zero is the first such byte in
// memory.

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the word loads read the first byte as the lowest");

// memcpy, not a cast: any address may be loaded, and compilers make it one move.
inline uint64_t load_word(const void* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline void store_word(void* bytes, uint64_t word) { std::memcpy(bytes, &word, sizeof word); }

// Two bytes as one number, and the number that two bytes in memory load as.
inline uint16_t load_pair(const void* bytes) {
  uint16_t pair;
  std::memcpy(&pair, bytes, sizeof pair);
  return pair;
}
constexpr uint16_t byte_pair(unsigned char first, unsigned char second) {
  return static_cast<uint16_t>(first | second << 8);
}

// A word of eight bytes `c`.
constexpr uint64_t repeated_byte(unsigned char c) { return 0x0101010101010101ULL * c; }

inline constexpr uint64_t high_bits = repeated_byte(0x80);
inline constexpr uint64_t blank_word = repeated_byte(' ');

// The position in memory (0..7) of the first byte whose flag is set in `flags` (not 0).
inline int first_flagged_byte(uint64_t flags) { return std::countr_zero(flags) / 8; }

// The high bit of each byte of `word` below `limit` (1..128). The lowest flag is
// always right: the subtraction borrows into a byte only from a byte below it
// that is itself below `limit`. Flags above the lowest may be wrong.
constexpr uint64_t bytes_below(uint64_t word, unsigned char limit) {
  return (word - repeated_byte(limit)) & ~word & high_bits;
}

// The first byte from `p` below 32, or `stop`: every line end, TAB, NUL and
// Ctrl-Z is one. Eight bytes are tested at a time (the lowest flag is exact).
inline const unsigned char* next_control_byte(const unsigned char* p, const unsigned char* stop) {
  while (stop - p >= 8) {
    uint64_t flags = bytes_below(load_word(p), 32);
    if (flags != 0) return p + first_flagged_byte(flags);
    p += 8;
  }
  while (p < stop && *p >= 32) ++p;
  return p;
}

// Sixteen bytes at once: GCC and Clang keep these in vector registers where the
// machine has them, and compare them byte by byte.
typedef unsigned char Chunk __attribute__((vector_size(16)));

inline Chunk load_chunk(const void* bytes) {
  Chunk chunk;
  std::memcpy(&chunk, bytes, sizeof chunk);
  return chunk;
}

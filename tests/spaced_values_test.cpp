// The chunked readers of values one blank apart against the rule read one
// value at a time, on lines of every length around the chunk sizes (8, 16 and
// 32 values), with wrong values and wrong blanks at random places.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "sim/spaced_values.h"

namespace {

TEST(SpacedValues, TheRuleByHand) {
  uint64_t codes[1] = {};
  EXPECT_TRUE(spaced_codes_plain("1 H\t0 L X C ", 6, codes));
  EXPECT_EQ(codes[0], 0b11'00'10'10'01'01u);  // C, X, L, 0, H, 1 from the top
  uint64_t more[1] = {};
  EXPECT_FALSE(spaced_codes_plain("1 0,", 2, more));
}

TEST(SpacedValues, ChunkedPathsGiveTheRule) {
  SpacedCodesPath paths[2];
  int n = spaced_codes_paths(paths);
  if (n == 0) GTEST_SKIP() << "no chunked path on this machine";
  std::mt19937 random(7);
  const std::string values = "01HLX01HLXC?h ";
  for (int round = 0; round < 20000; ++round) {
    size_t count = random() % 90;
    std::string line(2 * count + 40, 'Q');  // filler beyond the values, which no path may take for one
    for (size_t c = 0; c < count; ++c) {
      line[2 * c] = random() % 16 == 0 ? static_cast<char>(random() % 256) : values[random() % values.size()];
      line[2 * c + 1] = random() % 40 == 0 ? "x\0;"[random() % 3] : random() % 3 == 0 ? '\t' : ' ';
    }
    uint64_t expected[4] = {};
    bool blanks = spaced_codes_plain(line.data(), count, expected);
    for (int p = 0; p < n; ++p) {
      uint64_t codes[4] = {};
      ASSERT_EQ(paths[p].read(line.data(), count, codes), blanks) << paths[p].name << ", " << count << " values";
      if (!blanks) continue;
      for (int w = 0; w < 4; ++w) ASSERT_EQ(codes[w], expected[w]) << paths[p].name << ", " << count << " values";
    }
  }
}

}  // namespace

#include <gtest/gtest.h>

#include "cli/written_lines.h"
#include "design/design_error.h"
#include "support/test_support.h"

namespace {

// The header lines, the stored text's lines and the one after them are kept;
// later lines are counted, and read again only when a message names them.
TEST(WrittenLines, KeepsWhatMessagesNameAndCountsTheRest) {
  TempDir dir;
  std::string bytes;
  for (int n = 1; n <= 20; ++n) bytes += "LINE " + std::to_string(n) + "   \r\n";
  write_file(dir.file("D.PLD"), bytes + "TAIL  ");
  DesignText stored;
  stored.line_count = 3;
  WrittenLines lines = read_written_lines(dir.file("D.PLD"), stored);
  EXPECT_EQ(lines.count, 20);
  EXPECT_EQ(lines.kept.size(), static_cast<size_t>(header_line_count + 3 + 1));
  EXPECT_EQ(lines.line(1), "LINE 1");
  EXPECT_EQ(lines.line(8), "LINE 8");
  EXPECT_EQ(lines.line(9), "");
  EXPECT_EQ(lines.unended, "TAIL");
  // What the loader would store of lines 8 to 20: "LINE n" and its closing blank each.
  EXPECT_EQ(lines.stored_chars_from(8), 2 * 7 + 11 * 8);

  add_named_lines(dir.file("D.PLD"), {2, 15, 20, 21}, lines);
  EXPECT_EQ(lines.line(15), "LINE 15");
  EXPECT_EQ(lines.line(20), "LINE 20");
  EXPECT_EQ(lines.line(16), "");
  EXPECT_EQ(lines.line(21), "TAIL") << "the unended text stands as the line after the last";
  EXPECT_EQ(lines.line(22), "");
  EXPECT_EQ(lines.named.size(), 2u);
}

}  // namespace

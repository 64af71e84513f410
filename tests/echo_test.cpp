#include <gtest/gtest.h>

#include <cstring>

#include "golden/golden_case.h"
#include "reports/echo.h"

namespace {

// Every case, twice in a row: the same bytes each time and the state untouched.
// The cases hold short header lines (their filling blanks are printed), a TAB in a
// header line (printed as read) and a stored line of 80 characters (two records).
TEST(Echo, MatchesGoldenAndRepeats) {
  expect_golden_twice("echo.out", [](GoldenCase& c, Streams& s) { echo_design(s, c.header, c.text); });
}

// One record per stored line after the four full-width header records; the line of
// 80 stored characters puts its closing blank on a record of its own.
TEST(Echo, RecordsPerStoredLine) {
  auto c = load_golden("z40_empty");
  auto records = report_records(console_bytes([&](Streams& s) { echo_design(s, c->header, c->text); }));
  int long_lines = 0;
  for (int n = 1; n <= c->text.line_count; ++n) long_lines += c->text.line_length[n] == 80 ? 1 : 0;
  ASSERT_EQ(long_lines, 1);
  ASSERT_EQ(records.size(), 1u + 4 + c->text.line_count + long_lines);
  EXPECT_EQ(records[0], "");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(records[i].size(), 79u) << "header " << i;
  size_t long_at = 0;
  for (size_t i = 5; i < records.size(); ++i) {
    if (records[i].size() == 79) long_at = i;
  }
  ASSERT_NE(long_at, 0u);
  EXPECT_EQ(records[long_at], std::string(79, 'X'));
  EXPECT_EQ(records[long_at + 1], " ");
}

// Through the program: with an output file everything goes there and nothing to the console.
TEST(Echo, WholeSessions) {
  expect_whole_sessions("echo.out", 'E', [](bool) { return 0; });
}

}  // namespace

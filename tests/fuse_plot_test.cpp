#include <gtest/gtest.h>

#include <cstring>

#include "golden/golden_case.h"
#include "reports/fuse_plot.h"

namespace {

std::string plot(const GoldenCase& c) {
  return console_bytes([&](Streams& s) { plot_fuses(*c.device, s, c.header, c.fuses); });
}

// Every case, twice in a row: the same bytes each time and the state untouched.
TEST(FusePlot, MatchesGoldenAndRepeats) {
  expect_golden_twice("plot.out", [](GoldenCase& c, Streams& s) { plot_fuses(*c.device, s, c.header, c.fuses); });
}

// To a file: the file gets the plot, the console one dot per block of 16 rows and nothing else.
TEST(FusePlot, ToFileShowsOneDotPerBlock) {
  for (const char* name : {"z40_dense", "z84_dense"}) {
    auto c = load_golden(name);
    FileRun run = file_bytes([&](Streams& s) { plot_fuses(*c->device, s, c->header, c->fuses); });
    EXPECT_EQ(run.file, padded_file(golden_expected(name, "plot.out"))) << name;
    EXPECT_EQ(run.console, dots(c->device->rows / 16)) << name;
  }
}

// Hand-checked: one term of pin 17 on pin 11's true column (column 2) leaves row 0
// with only that cell intact; both bypass cells blown add 2 to the 64 of blown_count.
TEST(FusePlot, FortyPinSingleTermAndBypassTotal) {
  auto c = load_golden("z40_empty");
  start_term(*c->device, c->fuses, 1, 17);
  connect(*c->device, c->fuses, 2, 1);
  set_bypass(c->fuses, 1, true);
  set_bypass(c->fuses, 2, true);
  ASSERT_EQ(blown_count(c->fuses), 64);
  auto records = report_records(plot(*c));
  ASSERT_EQ(records.size(), 5u + 8 * 17 + 1 + 3 + 2 + 3 + 3u);
  EXPECT_EQ(records[5], "  0 -X------ -------- -------- -------- -------- -------- -------- --------  X-");
  EXPECT_EQ(records[6], "  1 XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX  XX");
  EXPECT_EQ(records[5 + 7 * 17 + 15].substr(0, 4), "127 ");
  EXPECT_EQ(records[records.size() - 4], "BYPAS FUSE:    -        -");
  EXPECT_EQ(records.back(), "FUSES BLOWN:     66");
  for (int i = 0; i < 8 * 17; ++i) {
    if (i % 17 != 16) {
      EXPECT_EQ(records[5 + i].size(), 79u) << "row line " << i;
    }
  }
}

// The largest totals fit their fields: every row used with one intact cell, every set bypassed.
TEST(FusePlot, LargestTotalFitsItsField) {
  struct Case {
    const char* name;
    const char* total;
  } cases[] = {{"z40_empty", "FUSES BLOWN:   8194"}, {"z84_empty", "FUSES BLOWN: 32772"}};
  for (const Case& k : cases) {
    auto c = load_golden(k.name);
    const DeviceProfile& d = *c->device;
    for (int row = 1; row <= d.rows; ++row) {
      start_term(d, c->fuses, row, row % 2 == 0 ? d.report_order[0] : d.report_order[1]);
      connect(d, c->fuses, 1 + row % d.columns, row);
    }
    for (int s = 1; s <= d.output_set_count; ++s) set_bypass(c->fuses, s, true);
    EXPECT_EQ(report_records(plot(*c)).back(), k.total) << k.name;
  }
}

// The 84-pin row line: no row number, a blown cell in column 1 shows in the first printed column.
TEST(FusePlot, EightyFourPinRowLine) {
  auto c = load_golden("z84_empty");
  start_term(*c->device, c->fuses, 1, 14);
  connect(*c->device, c->fuses, 128, 1);
  auto records = report_records(plot(*c));
  ASSERT_EQ(records.size(), 7u + 16 * 17 + 1 + 4 + 2 + 2 + 3 + 3u);
  EXPECT_EQ(records[7], std::string(127, '-') + "X -X");
  EXPECT_EQ(records[8], std::string(128, 'X') + " XX");
  EXPECT_EQ(records[4].size(), 128u);
  EXPECT_EQ(records[5].size(), 131u);
  EXPECT_EQ(records.back(), "FUSES BLOWN:   128");
}

// Through the program: with an output file the plot goes there after the page eject and
// the console shows only the dots; without one the plot appears on the console.
TEST(FusePlot, WholeSessions) {
  expect_whole_sessions("plot.out", 'P', [](bool forty) { return forty ? 8 : 16; });
}

}  // namespace

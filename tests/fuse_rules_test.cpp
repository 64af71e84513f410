// The questions asked of a fuse map: a pair's rows and steering cells, a row's
// term, a column's literal, a row in use, the output sets' kinds, and the check
// that blown_count is true. Expectations come from the devices' data sheets:
// zedrax40 pairs (17, 18) on rows 1-16 and (1, 2) on rows 97-112, pin 11's true
// column 2 (complement 1), pin 12's true column 6 (complement 5), pin 1's true
// column 64; zedrax84 pairs (14, 15) on rows 1-16 and (16, 17) on rows 17-32.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fuses/fuse_terms.h"
#include "fuses/output_pairs.h"
#include "fuses/set_kinds.h"
#include "reports/fuse_equations.h"
#include "sim/fuse_faults.h"

namespace {

const DeviceProfile& d40 = zedrax40_profile();
const DeviceProfile& d84 = zedrax84_profile();

std::unique_ptr<FuseMap> cleared_map() {
  auto map = std::make_unique<FuseMap>();
  clear_fuse_map(*map);
  clear_output_sets(*map);
  return map;
}

TEST(FuseRules, PairRowsAndSteeringCells) {
  struct Case {
    const DeviceProfile& device;
    int pin, first_pin, low_row, first_term_row, steering_cell;
  } cases[] = {
      {d40, 17, 17, 1, 1, 1}, {d40, 18, 17, 1, 16, 2}, {d40, 1, 1, 97, 97, 1},   {d40, 2, 1, 97, 112, 2},
      {d84, 14, 14, 1, 1, 2}, {d84, 15, 14, 1, 16, 1}, {d84, 17, 16, 17, 32, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device.part_type) + " pin " + std::to_string(c.pin));
    EXPECT_EQ(pair_first_pin(c.device, c.pin), c.first_pin);
    EXPECT_EQ(pair_low_row(c.device, c.pin), c.low_row);
    EXPECT_EQ(term_row(c.device, c.pin, 1), c.first_term_row);
    EXPECT_EQ(steering_cell(c.pin), c.steering_cell);
    EXPECT_EQ(steering_pin(c.device, c.first_term_row, c.steering_cell), c.pin);
    EXPECT_EQ(row_pair_first_pin(c.device, c.first_term_row), c.first_pin);
    std::vector<int> rows;
    for (int row : pair_rows(c.device, c.pin)) rows.push_back(row);
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows.front(), c.low_row);
    EXPECT_EQ(rows.back(), c.low_row + 15);
    EXPECT_TRUE(pair_holds_row(c.device, c.pin, c.low_row + 15));
    EXPECT_FALSE(pair_holds_row(c.device, c.pin, c.low_row + 16));
  }
}

// A term on row 1 of pin 17: the row feeds pin 17 and not 18, and reads back
// as its literals in pin order; with both columns of a pin connected it is
// dead (never true), and so it is with every cell connected.
TEST(FuseRules, RowReadAsItsTerm) {
  auto map = cleared_map();
  start_term(d40, *map, 1, 17);
  connect(d40, *map, 5, 1);  // /P12
  connect(d40, *map, 2, 1);  // P11
  EXPECT_TRUE(row_feeds(*map, 1, 17));
  EXPECT_FALSE(row_feeds(*map, 1, 18));
  FuseTerm term = read_term(d40, *map, 1);
  EXPECT_EQ(term.row, 1);
  ASSERT_EQ(term.literals.size(), 2u);
  EXPECT_EQ(term.literals[0].pin, 11);
  EXPECT_EQ(term.literals[0].column, 2);
  EXPECT_TRUE(term.literals[0].high);
  EXPECT_EQ(term.literals[1].pin, 12);
  EXPECT_EQ(term.literals[1].column, 5);
  EXPECT_FALSE(term.literals[1].high);
  EXPECT_FALSE(term.dead);
  EXPECT_FALSE(never_true(term));

  connect(d40, *map, 1, 1);  // /P11 beside P11
  term = read_term(d40, *map, 1);
  EXPECT_TRUE(term.dead);
  EXPECT_TRUE(never_true(term));
  term.literals.erase(term.literals.begin());  // P11 taken away again
  EXPECT_FALSE(never_true(term));
  for (int column = 1; column <= d40.columns; ++column) connect(d40, *map, column, 1);
  term = read_term(d40, *map, 1);
  EXPECT_TRUE(term.dead);
  EXPECT_EQ(static_cast<int>(term.literals.size()), d40.columns);
}

TEST(FuseRules, ColumnLiterals) {
  struct Case {
    int column, pin;
    bool high;
  } cases[] = {{2, 11, true}, {1, 11, false}, {6, 12, true}, {5, 12, false}, {64, 1, true}, {63, 1, false}};
  for (const Case& c : cases) {
    FuseLiteral literal = column_literal(d40, c.column);
    EXPECT_EQ(literal.pin, c.pin) << "column " << c.column;
    EXPECT_EQ(literal.high, c.high) << "column " << c.column;
    EXPECT_EQ(literal_column(d40, c.pin, c.high), c.column);
  }
}

// A row is in use when any of its cells is blown, steering cells included: a
// term that connects every column still holds its row (it is never true, and
// its row is no free row), so its faults and its output's polarity are listed.
TEST(FuseRules, RowInUse) {
  auto map = cleared_map();
  set_and_cell(d40, *map, 7, 3, true);  // an array cell alone, both steering cells intact
  start_term(d40, *map, 5, 17);         // a term that connects every column
  for (int column = 1; column <= d40.columns; ++column) connect(d40, *map, column, 5);
  set_steering_cell(*map, 9, 2, true);  // a steering cell alone
  for (int row = 1; row <= 16; ++row) {
    EXPECT_EQ(row_in_use(d40, *map, row), row == 3 || row == 5 || row == 9) << "row " << row;
  }
  EXPECT_EQ(decode_fuse_equations(d40, *map).rows_used, 3);

  int row5_cells = 0;
  bool polarity17 = false;
  for (const FuseFault& f : fuse_faults(d40, *map)) {
    row5_cells += f.kind == FaultKind::and_cell && f.row == 5;
    polarity17 = polarity17 || (f.kind == FaultKind::polarity && f.pin == 17);
  }
  EXPECT_EQ(row5_cells, d40.columns);
  EXPECT_TRUE(polarity17);
}

TEST(FuseRules, SetKindsFollowTheBypassCells) {
  auto map = cleared_map();
  set_bypass(*map, 2, true);
  SetKinds kinds = bypass_set_kinds(d40, *map);
  EXPECT_TRUE(kinds.registered(1));
  EXPECT_FALSE(kinds.combinatorial(1));
  EXPECT_TRUE(kinds.combinatorial(2));
  EXPECT_FALSE(SetKinds().combinatorial(2));
}

// Every writer keeps blown_count; the check sees a count that is not true.
TEST(FuseRules, BlownCountCheck) {
  auto map = cleared_map();
  EXPECT_TRUE(blown_count_holds(*map));
  start_term(d84, *map, 256, 71);
  set_steering_cell(*map, 256, 1, true);
  set_and_cell(d84, *map, 128, 1, true);
  RowCells cells = {0x81};
  set_and_row(d84, *map, 2, cells);
  EXPECT_EQ(blown_count(*map), d84.columns + 2 + 1 + 2);
  EXPECT_TRUE(blown_count_holds(*map));
  // Every byte 1: every steering cell blown (1 is a valid bool), cell 1 of
  // every AND byte blown, and a count of 0x01010101 that matches none of it.
  std::memset(static_cast<void*>(map.get()), 1, sizeof *map);
  EXPECT_FALSE(blown_count_holds(*map));
}

}  // namespace

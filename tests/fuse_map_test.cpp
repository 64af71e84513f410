/*
 * Checks the fuse map and the device profiles behind it against tables written out by hand. The
 * geometry tests compare each profile's pins, rows and output sets with those tables, and count
 * owners so that gaps and overlaps fail too. The storage and row tests compare raw row bytes with
 * cell-by-cell access, and the cell tests follow blown_count through clearing, starting and
 * connecting terms. A set bit is a blown cell, and an intact cell is a connection, so starting a
 * term blows a whole row and connecting takes cells back. Pins, columns, rows and sets count from
 * 1, bytes and bits from 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "fuses/fuse_map.h"
#include "fuses/output_pairs.h"
#include "support/compile_session.h"

namespace {

// pins and true_columns run in parallel and must be equally long, because the geometry test
// indexes both with the same i.
struct ColumnGroup {
  std::vector<int> pins;
  std::vector<int> true_columns;
  // Added to a true column to get its complement: pin 1 has 64 and 63 (offset -1), pin 21 has 29
  // and 30 (offset +1).
  int complement_offset;
};

// The input columns of each device, as its data sheet lists them.
const std::vector<ColumnGroup> zedrax40_columns = {
    {{1, 2, 3, 4}, {64, 60, 56, 52}, -1},     {{6, 7, 8, 9}, {50, 54, 58, 62}, -1},
    {{11, 12, 13, 14}, {2, 6, 10, 14}, -1},   {{17, 18, 19, 20}, {16, 12, 8, 4}, -1},
    {{21, 22, 23, 24}, {29, 25, 21, 17}, +1}, {{26, 27, 28, 29}, {19, 23, 27, 31}, +1},
    {{31, 32, 33, 34}, {35, 39, 43, 47}, +1}, {{37, 38, 39, 40}, {45, 41, 37, 33}, +1},
};

const std::vector<ColumnGroup> zedrax84_columns = {
    {{1, 2, 3, 4, 5, 6, 7, 8}, {2, 6, 10, 14, 18, 22, 26, 30}, -1},
    {{14, 15, 16, 17, 18, 19, 20, 21}, {4, 8, 12, 16, 20, 24, 28, 32}, -1},
    {{22, 23, 24, 25, 26, 27, 28, 29}, {33, 37, 41, 45, 49, 53, 57, 61}, +1},
    {{35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50},
     {35, 39, 43, 47, 51, 55, 59, 63, 67, 71, 75, 79, 83, 87, 91, 95},
     +1},
    {{56, 57, 58, 59, 60, 61, 62, 63}, {65, 69, 73, 77, 81, 85, 89, 93}, +1},
    {{64, 65, 66, 67, 68, 69, 70, 71}, {100, 104, 108, 112, 116, 120, 124, 128}, -1},
    {{77, 78, 79, 80, 81, 82, 83, 84}, {98, 102, 106, 110, 114, 118, 122, 126}, -1},
};

// Two output pins sharing a block of rows that starts at low_row. The order matters: first takes
// its terms upward from low_row, second downward from the block's last row.
struct Pair {
  int first, second, low_row;
};

const std::vector<Pair> zedrax40_pairs = {{17, 18, 1},  {19, 20, 17}, {21, 22, 33}, {23, 24, 49},
                                          {37, 38, 65}, {39, 40, 81}, {1, 2, 97},   {3, 4, 113}};

// Two pins further on means 16 rows further on, hence the factor 8. Pins 14 to 28 give low rows 1
// to 113, and pins 56 to 70 give 129 to 241, so the 16 pairs tile rows 1 to 256.
std::vector<Pair> zedrax84_pairs() {
  std::vector<Pair> pairs;
  for (int e = 14; e <= 28; e += 2) pairs.push_back({e, e + 1, 8 * e - 111});
  for (int e = 56; e <= 70; e += 2) pairs.push_back({e, e + 1, 8 * e - 319});
  return pairs;
}

// The order within a set counts, since set_pins is compared position by position; the second set
// therefore runs 37 to 40 and then 1 to 4.
const std::vector<std::vector<int>> zedrax40_sets = {{17, 18, 19, 20, 21, 22, 23, 24}, {37, 38, 39, 40, 1, 2, 3, 4}};
const std::vector<std::vector<int>> zedrax84_sets = {{14, 15, 16, 17, 18, 19, 20, 21},
                                                     {22, 23, 24, 25, 26, 27, 28, 29},
                                                     {56, 57, 58, 59, 60, 61, 62, 63},
                                                     {64, 65, 66, 67, 68, 69, 70, 71}};

struct Geometry {
  const char* name;
  // A reference, not a copy, so the profile must outlive the Geometry; the tables below it are
  // copies.
  const DeviceProfile& device;
  std::vector<ColumnGroup> columns;
  std::vector<Pair> pairs;
  std::vector<std::vector<int>> sets;
  int first_pin_parity;  // of the first pin of every pair
};

std::vector<Geometry> geometries() {
  return {{"zedrax40", zedrax40_profile(), zedrax40_columns, zedrax40_pairs, zedrax40_sets, 1},
          {"zedrax84", zedrax84_profile(), zedrax84_columns, zedrax84_pairs(), zedrax84_sets, 0}};
}

TEST(FuseMapGeometry, InputColumnsAreTheListedOnesAndEachIsOwnedOnce) {
  for (const Geometry& g : geometries()) {
    SCOPED_TRACE(g.name);
    std::set<int> listed;
    for (const ColumnGroup& group : g.columns) {
      for (size_t i = 0; i < group.pins.size(); ++i) {
        const PinGeometry& pin = g.device.pins[group.pins[i]];
        EXPECT_EQ(pin.true_column, group.true_columns[i]) << "pin " << group.pins[i];
        EXPECT_EQ(pin.complement_column, group.true_columns[i] + group.complement_offset) << "pin " << group.pins[i];
        listed.insert(group.pins[i]);
      }
    }
    // One slot more than the columns, so that column numbers index it directly; slot 0 stays
    // unused.
    std::vector<int> owners(g.device.columns + 1, 0);
    for (int p = 1; p <= g.device.pin_count; ++p) {
      const PinGeometry& pin = g.device.pins[p];
      // Compared for every pin, so a pin that wrongly claims a column fails as well as a listed
      // one that does not.
      EXPECT_EQ(owns_input_column(g.device, p), listed.count(p) == 1) << "pin " << p;
      if (!owns_input_column(g.device, p)) continue;
      for (int column : {pin.true_column, pin.complement_column}) {
        // Must come before the increment, which would otherwise write outside owners. A failure
        // here ends the whole test, not just this device.
        ASSERT_TRUE(column >= 1 && column <= g.device.columns) << "pin " << p;
        ++owners[column];
      }
    }
    for (int c = 1; c <= g.device.columns; ++c) EXPECT_EQ(owners[c], 1) << "column " << c;
    // Each owning pin takes two columns: 32 pins for 64 columns, 64 pins for 128.
    EXPECT_EQ(static_cast<int>(listed.size()), g.device.columns / 2);
  }
}

TEST(FuseMapGeometry, OutputPairsShareSixteenRowsFromOppositeEnds) {
  for (const Geometry& g : geometries()) {
    SCOPED_TRACE(g.name);
    std::vector<int> row_owner(g.device.rows + 1, 0);
    int outputs = 0;
    for (const Pair& pair : g.pairs) {
      EXPECT_EQ(pair.first % 2, g.first_pin_parity) << "pair " << pair.first;
      EXPECT_EQ(g.device.pins[pair.first].partner, pair.second);
      EXPECT_EQ(g.device.pins[pair.second].partner, pair.first);
      for (int k = 1; k <= rows_per_pair; ++k) {
        // For pair (17, 18) with low_row 1, term 1 is row 1 for pin 17 and row 16 for pin 18; at
        // term 16 the two have changed places.
        EXPECT_EQ(term_row(g.device, pair.first, k), pair.low_row + k - 1) << "pair " << pair.first << " term " << k;
        EXPECT_EQ(term_row(g.device, pair.second, k), pair.low_row + rows_per_pair - k)
            << "pair " << pair.first << " term " << k;
        // Indexed from the listed low_row rather than from term_row's answer, so a wrong answer
        // cannot write out of bounds.
        ++row_owner[pair.low_row + k - 1];
      }
      outputs += 2;
    }
    for (int r = 1; r <= g.device.rows; ++r) EXPECT_EQ(row_owner[r], 1) << "row " << r;
    EXPECT_EQ(outputs, g.device.output_count);
  }
}

TEST(FuseMapGeometry, EveryOutputBelongsToExactlyOneListedSet) {
  for (const Geometry& g : geometries()) {
    SCOPED_TRACE(g.name);
    // Guards the set_pins lookups below, which use s + 1 because sets count from 1 while positions
    // within a set count from 0.
    ASSERT_EQ(static_cast<int>(g.sets.size()), g.device.output_set_count);
    std::set<int> members;
    for (size_t s = 0; s < g.sets.size(); ++s) {
      ASSERT_EQ(g.sets[s].size(), static_cast<size_t>(pins_per_set));
      for (int i = 0; i < pins_per_set; ++i) {
        int pin = g.sets[s][i];
        EXPECT_EQ(g.device.set_pins[s + 1][i], pin) << "set " << s + 1;
        EXPECT_EQ(g.device.pins[pin].output_set, static_cast<int>(s + 1)) << "pin " << pin;
        // insert reports false for a pin already present, which catches a pin listed in two sets
        // or twice in one.
        EXPECT_TRUE(members.insert(pin).second) << "pin " << pin << " in two sets";
      }
    }
    std::set<int> paired;
    for (const Pair& pair : g.pairs) paired.insert({pair.first, pair.second});
    // The pair table and the set table are written separately, so this also shows that both name
    // the same output pins.
    EXPECT_EQ(members, paired);
    for (int p = 1; p <= g.device.pin_count; ++p) EXPECT_EQ(is_output_pin(g.device, p), members.count(p) == 1) << p;
  }
}

// Both devices store their cells alike: bit (c - 1) mod 8 of byte 16 (r - 1) +
// (c - 1) div 8, whatever the device's columns.
TEST(FuseMapStorage, CellsLieRowByRowSixteenBytesARow) {
  // column and row count from 1, byte and bit from 0. Column 37 of row 100 has 36 cells before it
  // in its row, so it is bit 4 of byte 16 * 99 + 4 = 1588.
  struct Cell {
    int column, row, byte, bit;
  };
  struct Case {
    const DeviceProfile& device;
    std::vector<Cell> cells;
  } cases[] = {
      {zedrax84_profile(),
       {{1, 1, 0, 0},
        {8, 1, 0, 7},
        {9, 1, 1, 0},
        {128, 1, 15, 7},
        {1, 2, 16, 0},
        {37, 100, 16 * 99 + 4, 4},
        {1, 256, 4080, 0},
        {128, 255, 4079, 7},
        {128, 256, 4095, 7}}},
      {zedrax40_profile(),
       {{1, 1, 0, 0},
        {8, 1, 0, 7},
        {9, 1, 1, 0},
        {64, 1, 7, 7},
        {1, 2, 16, 0},
        {37, 100, 16 * 99 + 4, 4},
        {1, 128, 2032, 0},
        {64, 127, 2023, 7},
        {64, 128, 2039, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device.part_type);
    const DeviceProfile& device = c.device;
    auto map = std::make_unique<FuseMap>();
    clear_fuse_map(*map);
    for (const Cell& cell : c.cells) {
      set_and_cell(device, *map, cell.column, cell.row, true);
      // Scans the whole array, not just the expected byte, so a write that also strays elsewhere
      // is caught.
      for (int b = 0; b < FuseMap::and_bytes; ++b) {
        uint8_t expected = b == cell.byte ? static_cast<uint8_t>(1u << cell.bit) : uint8_t{0};
        ASSERT_EQ(and_row(*map, 1 + b / 16)[b % 16], expected)
            << "cell " << cell.column << "," << cell.row << " byte " << b;
      }
      EXPECT_TRUE(and_cell(device, *map, cell.column, cell.row));
      // The cell must be intact again before the next one is tried, because the scan expects a
      // single set bit in the whole array.
      set_and_cell(device, *map, cell.column, cell.row, false);
      EXPECT_FALSE(and_cell(device, *map, cell.column, cell.row));
    }

    // Every cell blown: exactly the bits of the device's rows and columns, the
    // bytes past its columns and rows untouched.
    for (int col = 1; col <= device.columns; ++col) {
      for (int r = 1; r <= device.rows; ++r) set_and_cell(device, *map, col, r, true);
    }
    int bits = 0;
    for (int b = 0; b < FuseMap::and_bytes; ++b) {
      for (int bit = 0; bit < 8; ++bit) {
        if (and_row(*map, 1 + b / 16)[b % 16] & (1u << bit)) {
          ++bits;
          EXPECT_LT(b / 16, device.rows);
          EXPECT_LT(b % 16, device.columns / 8);
        }
      }
    }
    // 128 * 64 = 8192 for zedrax40 and 256 * 128 = 32768 for zedrax84. Together with the two
    // bounds above, this leaves no cell missing.
    EXPECT_EQ(bits, device.rows * device.columns);
  }
}

// blown_count follows every change of a cell, in both directions.
TEST(FuseMapCells, BlownCountStaysExactWhenRowsAreStartedAgain) {
  for (const DeviceProfile* device : {&zedrax40_profile(), &zedrax84_profile()}) {
    SCOPED_TRACE(device->part_type);
    auto map = std::make_unique<FuseMap>();
    clear_fuse_map(*map);
    int row = 5;
    start_term(*device, *map, row, 17);  // odd pin
    // Every array cell of the row plus one steering cell: 65 on zedrax40. The steering cell left
    // intact is the one that leads to the pin.
    EXPECT_EQ(blown_count(*map), device->columns + 1);
    EXPECT_FALSE(steering_blown(*map, row, 1));
    EXPECT_TRUE(steering_blown(*map, row, 2));
    connect(*device, *map, 3, row);
    connect(*device, *map, 3, row);  // already intact: no change
    connect(*device, *map, 4, row);
    // Two different columns were connected, so two cells fewer: 65 - 2 = 63 on zedrax40.
    EXPECT_EQ(blown_count(*map), device->columns - 1);
    start_term(*device, *map, row, 16);  // the row again, for an even pin
    EXPECT_TRUE(steering_blown(*map, row, 1));
    EXPECT_FALSE(steering_blown(*map, row, 2));
    // Restarting blows the two connected cells again and swaps the steering cells, a net change of
    // +2. Adding a full row without looking at the old cells would count too many.
    EXPECT_EQ(blown_count(*map), device->columns + 1);
    for (int c = 1; c <= device->columns; ++c) EXPECT_TRUE(and_cell(*device, *map, c, row)) << c;
    start_term(*device, *map, device->rows, 17);
    EXPECT_EQ(blown_count(*map), 2 * (device->columns + 1));
    for (int c = 1; c <= device->columns; ++c) connect(*device, *map, c, device->rows);
    // Row 5 still holds columns + 1 blown cells, and the last row keeps only its steering cell,
    // which connect does not touch.
    EXPECT_EQ(blown_count(*map), device->columns + 2);
  }
}

TEST(FuseMapCells, ClearingLeavesEveryCellIntact) {
  const DeviceProfile& device = zedrax84_profile();
  auto map = std::make_unique<FuseMap>();
  // make_unique starts the map value-initialised, so without this fill a clear that skipped a
  // field could still pass. Both clears run before any read, since 0xff is not a valid bool.
  std::memset(static_cast<void*>(map.get()), 0xff, sizeof *map);
  clear_fuse_map(*map);
  clear_output_sets(*map);
  for (int r = 1; r <= device.rows; ++r) {
    for (int c = 1; c <= device.columns; ++c) ASSERT_FALSE(and_cell(device, *map, c, r));
    EXPECT_FALSE(steering_blown(*map, r, 1) || steering_blown(*map, r, 2));
  }
  for (int p = 1; p <= device.pin_count; ++p) EXPECT_FALSE(polarity_blown(*map, p));
  for (int s = 1; s <= device.output_set_count; ++s) {
    EXPECT_FALSE(output_set(*map, s).registered || output_set(*map, s).bypass);
  }
  EXPECT_EQ(blown_count(*map), 0);
}

// An "H" family compiles nothing: the menu sees the cleared map.
TEST(FuseMapCells, HFamilyDesignLeavesTheMapCleared) {
  for (const DeviceProfile* device : {&zedrax40_profile(), &zedrax84_profile()}) {
    SCOPED_TRACE(device->part_type);
    // The body holds real equations, so an empty map cannot be put down to an empty design.
    std::string body = design_body(*device, "P17 := P11 + P12\r\nP56 = P1\r\n");
    CompileSession s = compile_session(*device, body, false, "HQL");
    // Stops the test before s.run is read if the session never reached the menu.
    ASSERT_TRUE(s.menu_shown);
    const FuseMap& map = s.run->fuses;
    for (int r = 1; r <= device->rows; ++r) {
      for (int c = 1; c <= device->columns; ++c) ASSERT_FALSE(and_cell(*device, map, c, r)) << c << "," << r;
      EXPECT_FALSE(steering_blown(map, r, 1) || steering_blown(map, r, 2)) << r;
    }
    for (int p = 1; p <= device->pin_count; ++p) EXPECT_FALSE(polarity_blown(map, p)) << p;
    for (int set = 1; set <= device->output_set_count; ++set) {
      EXPECT_FALSE(output_set(map, set).registered || output_set(map, set).bypass);
    }
    EXPECT_EQ(blown_count(map), 0);
  }
}

}  // namespace

// The rows as the reports read them agree with and_cell on random maps, and
// hold nothing beyond the device's columns.
TEST(FuseMapRows, RowsMatchSingleCells) {
  for (const DeviceProfile* device : {&zedrax40_profile(), &zedrax84_profile()}) {
    SCOPED_TRACE(device->part_type);
    auto map = std::make_unique<FuseMap>();
    clear_fuse_map(*map);
    // A fixed start value makes the map the same on every run, so a failing cell can be found
    // again.
    unsigned seed = 12345;
    for (int c = 1; c <= device->columns; ++c) {
      for (int r = 1; r <= device->rows; ++r) {
        seed = seed * 1103515245u + 12345u;
        // Takes the higher bits because the low bits of such a generator repeat after a few steps;
        // about one cell in three ends up blown.
        set_and_cell(*device, *map, c, r, (seed >> 16) % 3 == 0);
      }
    }
    for (int r = 1; r <= device->rows; ++r) {
      const uint8_t* cells = and_row(*map, r);
      for (int c = 1; c <= device->columns; ++c) {
        bool bit = (cells[(c - 1) / 8] >> ((c - 1) % 8)) & 1;
        ASSERT_EQ(bit, and_cell(*device, *map, c, r)) << "cell " << c << "," << r;
      }
      // Starts at the first byte past the device's columns: byte 8 for zedrax40 with its 64
      // columns, byte 16 for zedrax84.
      for (int k = device->columns / 8; k < max_columns / 8; ++k) ASSERT_EQ(cells[k], 0);
    }
  }
}

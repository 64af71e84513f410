/*
 * Compares both device profiles field by field with hand-written tables, then checks how the part
 * type in the design header is accepted or refused. The profile test also holds the tables against
 * themselves, by counts and by the ownership of every column, so a slip on either side shows up.
 * The start_compile tests first soil a run with dirty, then expect a clean map whatever the
 * verdict. The session tests go through the whole program: a refused part type ends it after one
 * message, an accepted one goes on to the menu.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compiler/compile_design.h"
#include "frontend/part_type.h"
#include "support/design_lines.h"
#include "support/test_support.h"

namespace {

// ---------------------------------------------------------------------------
// The two device profiles, value by value against the device tables.

struct ColumnGroup {
  // The lists run in parallel: pins[i] owns true_columns[i], and its complement column is that
  // number plus the offset. In the first zedrax40 group pin 2 has true column 60 and complement
  // column 59.
  std::vector<int> pins;
  std::vector<int> true_columns;
  int complement_offset;
};

// Two partnered outputs share sixteen rows and fill them from opposite ends. {17, 18, 1} means
// that pin 17 starts at row 1 and goes up, while pin 18 starts at row 16 and goes down.
struct Pair {
  int first, second, low_row;
};

struct ProfileTable {
  const char* label;
  const DeviceProfile& device;
  const char* part_type;
  int pin_count;
  // Which pin find_pin picks when several bear the same name: the highest numbered if true.
  bool highest_pin_wins;
  int rows, columns, cells;
  const char* short_list_message;
  std::vector<int> output_pins;
  std::vector<Pair> pairs;
  std::vector<std::vector<int>> sets;
  std::vector<ColumnGroup> columns_of;
  std::vector<int> pins_without_column;
};

std::vector<int> span(int from, int to) {
  std::vector<int> pins;
  for (int p = from; p <= to; ++p) pins.push_back(p);
  return pins;
}

// Keeps the order of the parts, which matters for the sets: set 2 of zedrax40 reads 37, 38, 39,
// 40, 1, 2, 3, 4 and is compared position by position.
std::vector<int> joined(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<Pair> zedrax84_pairs() {
  // (14, 15) .. (28, 29) on rows 1-16 .. 113-128, then (56, 57) .. (70, 71) on 129-144 .. 241-256.
  std::vector<Pair> pairs;
  for (int i = 0; i < 8; ++i) pairs.push_back({14 + 2 * i, 15 + 2 * i, 1 + 16 * i});
  for (int i = 0; i < 8; ++i) pairs.push_back({56 + 2 * i, 57 + 2 * i, 129 + 16 * i});
  return pairs;
}

// The figures depend on each other, so change them together. For zedrax40, 128 rows by 64 columns
// make 8192 cells, and 40 pins less the 8 without a column leave 32, each owning two of the 64
// columns. For zedrax84, 64 of the 84 pins share out 128 columns in the same way.
std::vector<ProfileTable> profile_tables() {
  return {
      {"zedrax40",
       zedrax40_profile(),
       "57K09",
       40,
       false,
       128,
       64,
       8192,
       " LESS THAN 40 PIN NAMES IN PIN LIST",
       joined({span(1, 4), span(17, 24), span(37, 40)}),
       {{17, 18, 1}, {19, 20, 17}, {21, 22, 33}, {23, 24, 49}, {37, 38, 65}, {39, 40, 81}, {1, 2, 97}, {3, 4, 113}},
       {span(17, 24), joined({span(37, 40), span(1, 4)})},
       {{{1, 2, 3, 4}, {64, 60, 56, 52}, -1},
        {{6, 7, 8, 9}, {50, 54, 58, 62}, -1},
        {{11, 12, 13, 14}, {2, 6, 10, 14}, -1},
        {{17, 18, 19, 20}, {16, 12, 8, 4}, -1},
        {{21, 22, 23, 24}, {29, 25, 21, 17}, +1},
        {{26, 27, 28, 29}, {19, 23, 27, 31}, +1},
        {{31, 32, 33, 34}, {35, 39, 43, 47}, +1},
        {{37, 38, 39, 40}, {45, 41, 37, 33}, +1}},
       {5, 10, 15, 16, 25, 30, 35, 36}},
      {"zedrax84",
       zedrax84_profile(),
       "93K41",
       84,
       true,
       256,
       128,
       32768,
       " LESS THAN 84 PIN NAMES IN PIN LIST",
       joined({span(14, 29), span(56, 71)}),
       zedrax84_pairs(),
       {span(14, 21), span(22, 29), span(56, 63), span(64, 71)},
       {{span(1, 8), {2, 6, 10, 14, 18, 22, 26, 30}, -1},
        {span(14, 21), {4, 8, 12, 16, 20, 24, 28, 32}, -1},
        {span(22, 29), {33, 37, 41, 45, 49, 53, 57, 61}, +1},
        {span(35, 50), {35, 39, 43, 47, 51, 55, 59, 63, 67, 71, 75, 79, 83, 87, 91, 95}, +1},
        {span(56, 63), {65, 69, 73, 77, 81, 85, 89, 93}, +1},
        {span(64, 71), {100, 104, 108, 112, 116, 120, 124, 128}, -1},
        {span(77, 84), {98, 102, 106, 110, 114, 118, 122, 126}, -1}},
       joined({span(9, 13), span(30, 34), span(51, 55), span(72, 76)})},
  };
}

TEST(DeviceProfile, ValuesMatchTheDeviceTables) {
  for (const ProfileTable& t : profile_tables()) {
    SCOPED_TRACE(t.label);
    const DeviceProfile& d = t.device;
    EXPECT_EQ(std::string(d.part_type), t.part_type);
    EXPECT_EQ(d.pin_count, t.pin_count);
    EXPECT_EQ(d.find_pin_takes_highest, t.highest_pin_wins);
    EXPECT_EQ(d.rows, t.rows);
    EXPECT_EQ(d.columns, t.columns);
    EXPECT_EQ(d.rows * d.columns, t.cells);
    EXPECT_EQ(std::string(d.short_list_message), t.short_list_message);
    EXPECT_EQ(d.output_count, static_cast<int>(t.output_pins.size()));
    EXPECT_EQ(d.output_set_count, static_cast<int>(t.sets.size()));

    // Output pins, and with them the pins that are invalid as equation outputs.
    std::set<int> outputs(t.output_pins.begin(), t.output_pins.end());
    for (int pin = 1; pin <= d.pin_count; ++pin) {
      EXPECT_EQ(is_output_pin(d, pin), outputs.count(pin) == 1) << "pin " << pin;
    }

    for (const Pair& p : t.pairs) {
      SCOPED_TRACE("pair " + std::to_string(p.first) + ", " + std::to_string(p.second));
      EXPECT_EQ(d.pins[p.first].partner, p.second);
      EXPECT_EQ(d.pins[p.second].partner, p.first);
      EXPECT_EQ(d.pins[p.first].first_row, p.low_row);
      EXPECT_EQ(d.pins[p.first].row_step, 1);
      EXPECT_EQ(d.pins[p.second].first_row, p.low_row + 15);
      EXPECT_EQ(d.pins[p.second].row_step, -1);
    }
    // Sixteen outputs make eight pairs on zedrax40, thirty-two make sixteen on zedrax84; a pair
    // missing from the table breaks the equality.
    EXPECT_EQ(t.pairs.size() * 2, t.output_pins.size());

    for (size_t s = 0; s < t.sets.size(); ++s) {
      const int set = static_cast<int>(s) + 1;
      SCOPED_TRACE("set " + std::to_string(set));
      // Must stop the test on a wrong size, because the loop below indexes the table up to
      // pins_per_set.
      ASSERT_EQ(t.sets[s].size(), static_cast<size_t>(pins_per_set));
      for (int i = 0; i < pins_per_set; ++i) {
        EXPECT_EQ(d.set_pins[set][i], t.sets[s][i]);
        EXPECT_EQ(d.pins[t.sets[s][i]].output_set, set);
      }
    }

    // Input columns: every listed pin owns its true and complement column (the
    // output pins among them, so that they can be fed back); the others own none.
    std::set<int> with_column;
    for (const ColumnGroup& g : t.columns_of) {
      for (size_t i = 0; i < g.pins.size(); ++i) {
        const int pin = g.pins[i];
        with_column.insert(pin);
        EXPECT_EQ(d.pins[pin].true_column, g.true_columns[i]) << "pin " << pin;
        EXPECT_EQ(d.pins[pin].complement_column, g.true_columns[i] + g.complement_offset) << "pin " << pin;
      }
    }
    for (int pin : t.pins_without_column) {
      EXPECT_FALSE(owns_input_column(d, pin)) << "pin " << pin;
      EXPECT_EQ(with_column.count(pin), 0u) << "pin " << pin;
    }
    // with_column holds a pin once however often it is listed, so a pin left out of both lists
    // makes the total fall short even if another appears twice.
    EXPECT_EQ(with_column.size() + t.pins_without_column.size(), static_cast<size_t>(d.pin_count));
    for (int pin : t.output_pins) EXPECT_TRUE(owns_input_column(d, pin)) << "pin " << pin;

    // Every column is owned by exactly one pin and polarity.
    std::vector<int> owners(d.columns + 1, 0);
    for (int pin = 1; pin <= d.pin_count; ++pin) {
      if (!owns_input_column(d, pin)) continue;
      for (int column : {d.pins[pin].true_column, d.pins[pin].complement_column}) {
        // Has to be fatal: for a column out of range the increment below would write outside
        // owners. Columns count from 1, hence the extra element, and slot 0 stays unused.
        ASSERT_TRUE(column >= 1 && column <= d.columns) << "pin " << pin;
        ++owners[column];
      }
    }
    for (int column = 1; column <= d.columns; ++column) EXPECT_EQ(owners[column], 1) << "column " << column;
  }
}

// ---------------------------------------------------------------------------
// start_compile on a run left dirty by an earlier design.

void dirty(const DeviceProfile& device, RunState& run) {
  // Touches the fuses, the polarity, the term count, the cursor and two scan flags, so that
  // start_compile has something to clear in each.
  const int pin = device.report_order[0];  // an output pin
  start_term(device, run.fuses, device.pins[pin].first_row, pin);
  // The cell in the last column of the last row, which a clearing loop that stops one short would
  // miss.
  set_and_cell(device, run.fuses, device.columns, device.rows, true);
  set_output_polarity(run.fuses, pin, true);
  run.tables.term_count[pin] = 7;
  run.scan.cursor = ScanCursor{9, 9, true};
  run.scan.flags.star = true;
  run.scan.flags.xor_pending = true;
}

void expect_clean_fuse_map(const DeviceProfile& device, const RunState& run) {
  // Adds up the single cells, each blown one counting as 1, and the two steering fuses of every
  // row. blown_count is asked separately, so both views of the map must come to zero.
  int blown = 0;
  for (int row = 1; row <= device.rows; ++row) {
    for (int column = 1; column <= device.columns; ++column) blown += and_cell(device, run.fuses, column, row);
    blown += steering_blown(run.fuses, row, 1) + steering_blown(run.fuses, row, 2);
  }
  EXPECT_EQ(blown, 0);
  EXPECT_EQ(blown_count(run.fuses), 0);
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    EXPECT_FALSE(polarity_blown(run.fuses, pin)) << "pin " << pin;
    EXPECT_EQ(run.tables.term_count[pin], 0) << "pin " << pin;
  }
}

TEST(PrepareDevice, ComparesAllFiveCharactersExactlyAfterClearingTheRun) {
  // device_index is the expected result of start_compile: 1 for the device's own part type, 0 for
  // the others. The entries " 57K0" and "57K0 " show that blanks are compared like other
  // characters, neither trimmed nor skipped.
  struct Case {
    const DeviceProfile& device;
    const char* part_type;
    int device_index;
  } cases[] = {
      {zedrax40_profile(), "57K09", 1}, {zedrax40_profile(), "93K41", 0}, {zedrax40_profile(), "57k09", 0},
      {zedrax40_profile(), " 57K0", 0}, {zedrax40_profile(), "57K0 ", 0}, {zedrax84_profile(), "93K41", 1},
      {zedrax84_profile(), "57K09", 0}, {zedrax84_profile(), "93k41", 0}, {zedrax84_profile(), " 93K4", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device.part_type) + " given '" + c.part_type + "'");
    auto run = std::make_unique<RunState>();
    // A blank line and a comment line before the first name; the family word is not compared.
    store_lines(run->text, {" ", ";", " P1 P2"});
    std::memcpy(run->header.family_code, "XYZ", 3);
    std::memcpy(run->header.part_type, c.part_type, 5);
    dirty(c.device, *run);

    EXPECT_EQ(start_compile(c.device, *run), c.device_index);
    // Expected after a refusal as well, so the clearing must not depend on the part type being
    // right.
    expect_clean_fuse_map(c.device, *run);
    EXPECT_FALSE(run->scan.cursor.ended);
    EXPECT_FALSE(run->scan.flags.star || run->scan.flags.xor_pending);
    if (c.device_index == 1) {
      // On the first significant character of the body: "P" of line 3, column 2.
      EXPECT_EQ(run->scan.cursor.line, 3);
      EXPECT_EQ(run->scan.cursor.column, 2);
      EXPECT_EQ(current_char(run->text, run->scan.cursor), 'P');
    } else {
      // A refusal leaves the cursor before the first character; only an accepted design is moved
      // on to its body.
      EXPECT_EQ(run->scan.cursor.line, 1);
      EXPECT_EQ(run->scan.cursor.column, 0);
    }
  }
}

TEST(PrepareDevice, EmptyBodyHasEndedAtOnce) {
  auto run = std::make_unique<RunState>();
  store_lines(run->text, {});
  std::memcpy(run->header.part_type, "57K09", 5);
  // The result speaks of the part type alone, so it is 1 even without any text; that nothing is
  // left to read shows in the cursor.
  EXPECT_EQ(start_compile(zedrax40_profile(), *run), 1);
  EXPECT_TRUE(run->scan.cursor.ended);
}

// ---------------------------------------------------------------------------
// Whole sessions.

TEST(PartTypeSession, WrongPartTypeEndsTheProgramWithItsMessage) {
  // In "XYZ 57K09" the first three columns are the family and the next five, " 57K0", the part
  // type. The blank pushes the 9 out of the field, so the design is refused and the message ends
  // its name in 57K0.
  struct Case {
    const char* binary;
    int pin_count;
    const char* summary_tail;
    const char* header;   // columns 1-8 of the first header line
    const char* message;  // as printed, without its control character
  } cases[] = {
      {ZEDRAX40_BINARY, 40, " CHARACTERS (MAXIMUM: 9000)", "VQL93K41", "VQL PART TYPE VQL93K41 IS INCORRECT"},
      {ZEDRAX40_BINARY, 40, " CHARACTERS (MAXIMUM: 9000)", "VQL57k09", "VQL PART TYPE VQL57k09 IS INCORRECT"},
      {ZEDRAX40_BINARY, 40, " CHARACTERS (MAXIMUM: 9000)", "XYZ 57K09", "VQL PART TYPE XYZ 57K0 IS INCORRECT"},
      {ZEDRAX84_BINARY, 84, " CHARACTERS (MAXIMUM=9000)", "VQL57K09", "VQL PART TYPE VQL57K09 IS INCORRECT"},
      {ZEDRAX84_BINARY, 84, " CHARACTERS (MAXIMUM=9000)", "VQL93k41", "VQL PART TYPE VQL93k41 IS INCORRECT"},
      {ZEDRAX84_BINARY, 84, " CHARACTERS (MAXIMUM=9000)", "XYZ 93K41", "VQL PART TYPE XYZ 93K4 IS INCORRECT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.binary) + " with " + c.header);
    TempDir dir;
    write_file(dir.file("DESIGN.VQL"), design_file(c.header, crlf_lines(numbered_names(1, c.pin_count))));
    std::string console = run_binary(c.binary, dir.path(), "DESIGN.VQL\n\n");
    // The load summary ends with an empty record; the message's empty first record
    // is LF alone, and nothing follows the message: no menu, no restart question.
    const std::string tail = std::string(c.summary_tail) + "\r\n\r\n" + "\n" + c.message + "\r\n";
    EXPECT_TRUE(ends_with(console, tail)) << console;
  }
}

TEST(PartTypeSession, AcceptedDesignStartsFromACleanMapAfterAnEarlierOne) {
  // A family word beginning with "H" compiles nothing, so the map reaches the menu
  // exactly as the part-type check left it.
  for (const DeviceProfile* device : {&zedrax40_profile(), &zedrax84_profile()}) {
    SCOPED_TRACE(device->part_type);
    TempDir dir;
    write_file(dir.file("DESIGN.VQL"),
               design_file(std::string("HXY") + device->part_type, crlf_lines(numbered_names(1, device->pin_count))));
    // The session works on a run supplied by the test, so the map can be examined afterwards,
    // which the separate program started by run_binary does not allow.
    auto run = std::make_unique<RunState>();
    dirty(*device, *run);
    // Q and N are input for the menu and what follows it; the refused sessions above end before
    // needing them.
    std::string console = run_session(*device, dir.path(), "DESIGN.VQL\n\nQ\nN\n", *run);
    EXPECT_NE(console.find("ENTER OPERATION CODE: "), std::string::npos) << console;
    EXPECT_EQ(console.find("PART TYPE"), std::string::npos) << console;
    expect_clean_fuse_map(*device, *run);
  }
}

}  // namespace

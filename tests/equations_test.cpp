/*
 * Compiles small designs for both devices and checks the fuse map, the term counts and the console
 * text that result. Most tests run in process: design_body puts a pin list in front of the
 * equations, compile_session loads and compiles the text, and the returned session gives the
 * console output after the load summary together with the run state. Expected rows are written by
 * hand in case tables, computed from the device profile, or supplied by the model of a random
 * design, and expect_rows compares them with the whole map. Message cases compare exact bytes
 * instead, and the last test repeats one with the real programs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fuses/fuse_map.h"
#include "fuses/output_pairs.h"
#include "support/compile_session.h"
#include "support/random_design.h"

namespace {

// The same names on both devices: A and B are input pins, Q and R the two
// outputs of the first output pair (Q its first pin, R its second).
const std::map<int, std::string> names40 = {{11, "A"}, {12, "B"}, {17, "Q"}, {18, "R"}};
// Pins that a map leaves out are called P and their number in the generated pin list, which is how
// the equations below can use P4, P6 or P56.
const std::map<int, std::string> names84 = {{1, "A"}, {35, "B"}, {14, "Q"}, {15, "R"}};

// Anything that does not have 40 pins gets the names for 84, so a third device would need a branch
// of its own here.
const std::map<int, std::string>& names_for(const DeviceProfile& device) {
  return device.pin_count == 40 ? names40 : names84;
}

// Pads with blanks on the left, so right(7, 3) gives "  7". The number must fit the width: the
// subtraction is unsigned, and a longer number would wrap it to a huge length.
std::string right(int value, int width) {
  std::string digits = std::to_string(value);
  return std::string(width - digits.size(), ' ') + digits;
}

// Puts the separator between the copies and not at the ends: repeated("A", "+", 3) is "A+A+A". A
// count below 1 still gives one copy.
std::string repeated(const std::string& term, const std::string& separator, int count) {
  std::string text = term;
  for (int i = 1; i < count; ++i) text += separator + term;
  return text;
}

// The stored line number of the first line after the pin list.
int first_equation_line(const DeviceProfile& device) {
  // Builds the body without equations and counts its line ends, so the result follows the layout
  // of the pin list. Callers add 4 for the header lines, which are not part of the stored text but
  // do count in the line numbers of messages.
  std::string list = design_body(device, "", names_for(device));
  int lines = 0;
  for (size_t at = 0; (at = list.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  return lines + 1;
}

// Counts the blown AND cells and both steering fuses of each row straight from the map, as a check
// on the total that blown_count reports. Polarity, bypass and registered marks are not included:
// "Q = A" and "/Q = A" differ in polarity and both give 64 on the 40-pin device.
int blown_recount(const DeviceProfile& device, const FuseMap& map) {
  int count = 0;
  for (int r = 1; r <= device.rows; ++r) {
    for (int c = 1; c <= device.columns; ++c) count += and_cell(device, map, c, r);
    count += steering_blown(map, r, 1) + steering_blown(map, r, 2);
  }
  return count;
}

// Every row listed holds a term of its pin with exactly the listed cells intact;
// every other row is untouched.
void expect_rows(const DeviceProfile& device, const FuseMap& map, const std::vector<UsedRow>& rows) {
  // Index from row number to its expectation. The pointers refer into the caller's vector, and if
  // a row were listed twice the later entry would win.
  std::map<int, const UsedRow*> used;
  for (const UsedRow& row : rows) used[row.row] = &row;
  for (int r = 1; r <= device.rows; ++r) {
    auto it = used.find(r);
    for (int c = 1; c <= device.columns; ++c) {
      // A used row has all its cells blown except the listed ones. For "Q = A" with 40 pins, row 1
      // keeps column 2 and the other 63 are blown. An unused row must have none blown.
      bool expected = it != used.end() && it->second->intact.count(c) == 0;
      // ASSERT leaves only this function, so one wrong cell does not bring thousands of failures
      // with it. The caller carries on, and must look at HasFailure itself if it wants to stop.
      ASSERT_EQ(and_cell(device, map, c, r), expected) << "cell " << c << "," << r;
    }
    // The two pins of a pair share a block of rows, and the steering fuses tell whose term a row
    // holds. An odd pin blows fuse 2 and an even pin fuse 1; for pin 17 in row 1 that means fuse 2
    // blown and fuse 1 intact. An unused row keeps both.
    bool odd = it != used.end() && it->second->pin % 2 == 1;
    bool even = it != used.end() && it->second->pin % 2 == 0;
    EXPECT_EQ(steering_blown(map, r, 1), even) << "steering 1 of row " << r;
    EXPECT_EQ(steering_blown(map, r, 2), odd) << "steering 2 of row " << r;
  }
}

// One design and the complete map it must give. What a case does not list is checked as well:
// other rows and polarity fuses must be intact, and other output sets neither bypassed nor
// registered.
struct FuseCase {
  const char* name;
  std::string equations;
  // Each entry is a row, the output pin it belongs to and its intact columns. {1, 17, {2}} means
  // that row 1 holds a term of pin 17 with only column 2 intact.
  std::vector<UsedRow> rows;
  std::map<int, bool> polarity;  // output pin -> blown; every other cell intact
  std::set<int> bypassed_sets;
  std::set<int> registered_sets;
  // Each used row adds its columns, less the intact ones, plus one steering fuse. With 64 columns
  // a single literal gives 63 + 1 = 64, and a term with two literals 62 + 1 = 63.
  int blown_count;
  std::map<int, std::string> names = {};  // replaces the device's standard names
};

void run_fuse_cases(const DeviceProfile& device, const std::vector<FuseCase>& cases) {
  for (const FuseCase& c : cases) {
    SCOPED_TRACE(std::string(device.part_type) + ": " + c.name);
    const auto& names = c.names.empty() ? names_for(device) : c.names;
    // The heading ends the equations, so the last line of a case is followed by more text. What
    // happens when the text simply stops is tested separately under EquationEnd.
    CompileSession s = compile_session(device, design_body(device, c.equations + "FUNCTION TABLE\r\n", names));
    // If the menu was not reached, the map belongs to an aborted compilation and comparing it
    // would mislead. This also skips the remaining cases of the device.
    ASSERT_TRUE(s.menu_shown) << s.after_summary;
    const FuseMap& map = s.run->fuses;
    expect_rows(device, map, c.rows);
    for (int p = 1; p <= device.pin_count; ++p) {
      auto it = c.polarity.find(p);
      EXPECT_EQ(polarity_blown(map, p), it != c.polarity.end() && it->second) << "polarity of pin " << p;
    }
    for (int set = 1; set <= device.output_set_count; ++set) {
      EXPECT_EQ(output_set(map, set).bypass, c.bypassed_sets.count(set) == 1) << "bypass of set " << set;
      EXPECT_EQ(output_set(map, set).registered, c.registered_sets.count(set) == 1) << "registered mark of set " << set;
    }
    // The first check holds the program's total against the number worked out by hand, the second
    // against the cells actually in the map. A counter that drifts from the map when a row is
    // written twice would fail here.
    EXPECT_EQ(blown_count(map), c.blown_count);
    EXPECT_EQ(blown_count(map), blown_recount(device, map));
  }
}

// zedrax40: A is pin 11 (columns 2, complement 1), B pin 12 (6, 5), Q pin 17
// (rows 1 up), R pin 18 (rows 16 down).
TEST(EquationFuses, Zedrax40) {
  // Polarity is blown when the sign in the equation agrees with the sign in the pin list, so "/Q =
  // A" leaves it intact, and so does "Q = A" with the pin declared as "/Q". An enable clause takes
  // the output's first row and moves the terms on by one. A second equation for the same output
  // rewrites from the first row: after "Q = A + B" and "/Q = B", row 1 holds B, while row 2 still
  // holds the B of the first equation.
  run_fuse_cases(
      zedrax40_profile(),
      {
          {"single literal", "Q = A\r\n", {{1, 17, {2}}}, {{17, true}}, {1}, {}, 64},
          {"output written inverted", "/Q = A\r\n", {{1, 17, {2}}}, {{17, false}}, {1}, {}, 64},
          {"output declared inverted, written plain",
           "Q = A\r\n",
           {{1, 17, {2}}},
           {{17, false}},
           {1},
           {},
           64,
           {{11, "A"}, {17, "/Q"}}},
          {"literal repeated", "Q = A*A\r\n", {{1, 17, {2}}}, {{17, true}}, {1}, {}, 64},
          {"both polarities of a pin", "Q = A*/A\r\n", {{1, 17, {1, 2}}}, {{17, true}}, {1}, {}, 63},
          {"inverted literal", "Q = /A\r\n", {{1, 17, {1}}}, {{17, true}}, {1}, {}, 64},
          {"pin declared inverted",
           "Q = A + /A*B\r\n",
           {{1, 17, {1}}, {2, 17, {2, 6}}},
           {{17, true}},
           {1},
           {},
           127,
           {{11, "/A"}, {12, "B"}, {17, "Q"}}},
          {"second pin of a pair counts down",
           "R = A + B\r\n",
           {{16, 18, {2}}, {15, 18, {6}}},
           {{18, true}},
           {1},
           {},
           128},
          {"enable clause on the equation's line",
           "IF (B) Q = A\r\n",
           {{1, 17, {6}}, {2, 17, {2}}},
           {{17, true}},
           {1},
           {},
           128},
          {"enable clause with a product",
           "IF (A*B) Q = /B\r\n",
           {{1, 17, {2, 6}}, {2, 17, {5}}},
           {{17, true}},
           {1},
           {},
           127},
          {"clause on the line before is passed over",
           "IF (B)\r\nQ = A\r\n",
           {{1, 17, {2}}},
           {{17, true}},
           {1},
           {},
           64},
          {"colon-plus-colon separates terms",
           "Q = A :+: B\r\n",
           {{1, 17, {2}}, {2, 17, {6}}},
           {{17, true}},
           {1},
           {},
           128},
          {"plus separates terms", "Q = A + B\r\n", {{1, 17, {2}}, {2, 17, {6}}}, {{17, true}}, {1}, {}, 128},
          {"equal mark where a separator stands",
           "Q = A = B\r\n",
           {{1, 17, {2}}, {2, 17, {6}}},
           {{17, true}},
           {1},
           {},
           128},
          {"equation over three lines",
           "Q = A *\r\n B +\r\n /B\r\n",
           {{1, 17, {2, 6}}, {2, 17, {5}}},
           {{17, true}},
           {1},
           {},
           127},
          {"registered output", "Q := A\r\n", {{1, 17, {2}}}, {{17, true}}, {}, {1}, 64},
          {"registered output fed back",
           "Q := A\r\nR := /Q\r\n",
           {{1, 17, {2}}, {16, 18, {15}}},
           {{17, true}, {18, true}},
           {},
           {1},
           128},
          {"second equation starts again at the first row",
           "Q = A + B\r\n/Q = B\r\n",
           {{1, 17, {6}}, {2, 17, {6}}},
           {{17, false}},
           {1},
           {},
           128},
          {"set 2 output, pin 4 counts down from row 128", "P4 = A\r\n", {{128, 4, {2}}}, {{4, true}}, {2}, {}, 64},
      });
}

// zedrax84: A is pin 1 (columns 2, complement 1), B pin 35 (35, 36), Q pin 14
// (rows 1 up, even), R pin 15 (rows 16 down, odd).
TEST(EquationFuses, Zedrax84) {
  run_fuse_cases(zedrax84_profile(),
                 {
                     {"single literal, even output", "Q = A\r\n", {{1, 14, {2}}}, {{14, true}}, {1}, {}, 128},
                     {"odd output counts down", "R = /B\r\n", {{16, 15, {36}}}, {{15, true}}, {1}, {}, 128},
                     {"both polarities of a pin", "Q = B*/B*A\r\n", {{1, 14, {35, 36, 2}}}, {{14, true}}, {1}, {}, 126},
                     {"enable clause",
                      "IF (B) Q = A + /A\r\n",
                      {{1, 14, {35}}, {2, 14, {2}}, {3, 14, {1}}},
                      {{14, true}},
                      {1},
                      {},
                      384},
                     {"second half of the rows",
                      "P56 = A :+: B\r\n",
                      {{129, 56, {2}}, {130, 56, {35}}},
                      {{56, true}},
                      {3},
                      {},
                      256},
                     {"last row and last column",
                      "/Z := Z*/Z\r\n",
                      {{256, 71, {127, 128}}},
                      {{71, false}},
                      {},
                      {4},
                      127,
                      {{71, "Z"}}},
                 });
}

// Uses every output at once, so that a mistake in the row, column or set of a single pin in either
// profile shows up. The expected rows come from the same profile tables and term_row, so this
// checks the compiler against them and not the tables themselves.
TEST(EquationFuses, EveryOutputRegisteredAndFedBack) {
  for (const DeviceProfile* device : {&zedrax40_profile(), &zedrax84_profile()}) {
    SCOPED_TRACE(device->part_type);
    std::vector<int> outputs;
    for (int p = 1; p <= device->pin_count; ++p) {
      if (is_output_pin(*device, p)) outputs.push_back(p);
    }
    // Each output takes the next output and itself, inverted, as its two terms.
    std::string equations;
    std::vector<UsedRow> rows;
    for (size_t i = 0; i < outputs.size(); ++i) {
      int p = outputs[i];
      // The remainder makes the last output read the first one, so every output is fed back both
      // to itself and to its predecessor.
      int next = outputs[(i + 1) % outputs.size()];
      equations += named("P", p) + " := " + named("P", next) + " + " + named("/P", p) + "\r\n";
      // Term 1 is the next output as written, which keeps that pin's true column. Term 2 is the
      // output's own inverse, which keeps its complement column.
      rows.push_back({term_row(*device, p, 1), p, {device->pins[next].true_column}});
      rows.push_back({term_row(*device, p, 2), p, {device->pins[p].complement_column}});
    }
    CompileSession s = compile_session(*device, design_body(*device, equations));
    ASSERT_TRUE(s.menu_shown) << s.after_summary;
    // One progress dot is written for each equation.
    EXPECT_EQ(s.after_summary.substr(0, outputs.size()), std::string(outputs.size(), '.'));
    const FuseMap& map = s.run->fuses;
    expect_rows(*device, map, rows);
    for (int set = 1; set <= device->output_set_count; ++set) {
      EXPECT_TRUE(output_set(map, set).registered);
      EXPECT_FALSE(output_set(map, set).bypass);
    }
    // Each of the two rows per output has one intact cell and one blown steering fuse, columns - 1
    // + 1, which is exactly the number of columns.
    EXPECT_EQ(blown_count(map), static_cast<int>(outputs.size()) * 2 * device->columns);
    for (int p : outputs) EXPECT_TRUE(s.run->tables.feedback_used[p]) << p;
  }
}

// ---------------------------------------------------------------------------
// The end of the equations: the menu follows with no message.

TEST(EquationEnd, EndsWithoutAMessage) {
  // Running out of text is a normal end wherever it comes, even where the same words followed by
  // another line are an error. Seventeen terms on the last line end quietly here, while with a
  // heading after them they give the symbol message tested further down.
  struct Case {
    const char* name;
    std::string equations;
    // Equations begun, which is also the number of dots. It stays 0 when the text ends while the
    // first equation is still being looked for.
    int dots;
  } cases[] = {
      {"function table heading", "Q = A\r\nFUNCTION TABLE\r\nA B Q\r\n", 1},
      {"description heading", "Q = A\r\nDESCRIPTION\r\nTHE DESIGN\r\n", 1},
      {"a word on the last line", "Q = A\r\nEND\r\n", 1},
      {"two equations, then the heading", "Q = A\r\nR = B\r\nFUNCTION TABLE\r\n", 2},
      {"17th term on the last line", "Q = " + repeated("A", "+", 17) + "\r\n", 1},
      {"text ends after a parenthesis", "Q = A (\r\n; A COMMENT\r\n", 1},
      {"word joined by a semicolon onto the last line", "Q = A\r\nB;\r\n; A COMMENT\r\n", 1},
      {"text ends after a final plus", "Q = A +\r\n", 1},
      {"text ends after a final star", "Q = A *\r\n", 1},
      {"text ends in the search for an equation", "EXTRA NAMES\r\n; A COMMENT\r\n", 0},
      {"no equations", "", 0},
  };
  for (const DeviceProfile* device : {&zedrax40_profile(), &zedrax84_profile()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(device->part_type) + ": " + c.name);
      CompileSession s = compile_session(*device, design_body(*device, c.equations, names_for(*device)));
      EXPECT_TRUE(s.menu_shown);
      // The 8 is the length of "\r\nE=ECHO", the start of the menu. Finding it right behind the
      // dots shows that no message came between.
      EXPECT_EQ(s.after_summary.substr(0, c.dots + 8), std::string(c.dots, '.') + "\r\nE=ECHO");
    }
  }
}

// The term whose first literal the text's end cut off is counted but places no cells.
TEST(EquationEnd, FinalPlusCountsATermWithoutCells) {
  const DeviceProfile& device = zedrax40_profile();
  CompileSession s = compile_session(device, design_body(device, "Q = A +\r\n", names40));
  ASSERT_TRUE(s.menu_shown);
  expect_rows(device, s.run->fuses, {{1, 17, {2}}});
  // The count says 2 although expect_rows has just found a single used row, so term_count cannot
  // be taken as the number of rows in the map.
  EXPECT_EQ(s.run->tables.term_count[17], 2);
}

// ---------------------------------------------------------------------------
// Messages: exact console bytes after the load summary; the program ends before
// the menu and the output file stays empty.

struct MessageCase {
  // The expected text starts with the progress dots and runs to the end of the console output, so
  // anything printed after the message fails the comparison.
  const char* name;
  std::string equations;
  std::string expected;
};

// Runs cases that must stop the compilation. The existence of the output file is checked apart
// from its content, since it has to be opened and then left without a byte.
void run_message_cases(const DeviceProfile& device, const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(std::string(device.part_type) + ": " + c.name);
    CompileSession s = compile_session(device, design_body(device, c.equations, names_for(device)), true);
    EXPECT_EQ(s.after_summary, c.expected);
    EXPECT_FALSE(s.menu_shown);
    EXPECT_TRUE(s.output_file_exists);
    EXPECT_EQ(s.output_file, "");
  }
}

// Opens the symbol messages: the bell, a line end and an empty line. The message about too many
// terms has just one line end after its bell and so does not use this.
const std::string bell = "\a\r\n\r\n";

// Sets the name right-aligned in 8 positions and the line number in 3. The name must not be longer
// than 8, because the subtraction is unsigned; for longer symbols, pass the last 8 characters, as
// the case with ABCDEFGHIJ does.
std::string symbol_line(const std::string& name, int file_line) {
  return "ERROR SYMBOL =  " + std::string(8 - name.size(), ' ') + name + "      IN LINE NUMBER " + right(file_line, 3) +
         "\r\n";
}

// The pin is the one whose equation went over the limit, and the count is the total of both pins
// of the pair. Ten terms for pin 17 and seven for pin 18 give pin 18 and 17.
std::string too_many_terms(int pin, int count) {
  return "\a\r\nTOO MANY PRODUCT TERMS SPECIFIED FOR THIS OUTPUT PAIR " + right(pin, 2) +
         "\r\n\r\nTHE PRODUCT TERMS ARE  " + right(count, 2) + "\r\n";
}

// A 79-character line: the loader stores it with its closing blank, 80 positions.
const std::string long_line = "X = A" + repeated("*A", "", 37);

TEST(EquationMessages, Zedrax40) {
  const DeviceProfile& device = zedrax40_profile();
  // The messages number lines as they stand in the file, so the four header lines are added to the
  // position in the stored text.
  int n = first_equation_line(device) + 4;  // file line of the first equation
  ASSERT_EQ(long_line.size(), 79u);
  // This program prints the design line after a leading blank, and the blank before the line end
  // is the stored closing one. Too many terms within one equation give the symbol message, while
  // the pair message appears when the partner goes over: 16 + 1, 10 + 7, or 1 + 15 + 1 with an
  // enable clause. A bad literal at the end of a line is reported with the number and text of the
  // next line.
  run_message_cases(
      device,
      {
          {"output symbol names no pin", "X = A\r\nFUNCTION TABLE\r\n",
           "." + bell + symbol_line("X", n) + " X = A \r\n"},
          {"equal mark on the line after the output symbol", "Q = A\r\nX\r\n= B\r\nFUNCTION TABLE\r\n",
           ".." + bell + symbol_line("X", n + 2) + " = B \r\n"},
          {"input-only pin as output", "P6 = A\r\nFUNCTION TABLE\r\n",
           "." + bell + symbol_line("P6", n) + " P6 = A \r\n" +
               "THIS PIN, NUMBER  6 IS AN INVALID OUTPUT PIN FOR VQL57K09\r\n"},
          {"pin without input column as literal", "Q = P5 * A\r\nFUNCTION TABLE\r\n",
           "." + bell + symbol_line("P5", n) + " Q = P5 * A \r\n" +
               "THIS PIN NUMBER  5 IS AN INVALID INPUT PIN FOR VQL57K09\r\n"},
          {"literal names no pin", "Q = A * ZZ + B\r\nFUNCTION TABLE\r\n",
           "." + bell + symbol_line("ZZ", n) + " Q = A * ZZ + B \r\n"},
          {"literal at the end of a line reports the next line", "Q = A + ZZ\r\nR = B\r\nFUNCTION TABLE\r\n",
           "." + bell + symbol_line("ZZ", n + 1) + " R = B \r\n"},
          {"parenthesis inside a term joins the next symbol", "Q = A * (B)\r\nFUNCTION TABLE\r\n",
           "." + bell + symbol_line("(B", n) + " Q = A * (B) \r\n"},
          {"text after an equation begins no equation", "Q = A B\r\nFUNCTION TABLE\r\n",
           "." + bell + symbol_line("B", n) + " Q = A B \r\n"},
          {"long symbol keeps its last 8 characters", "Q = A\r\nABCDEFGHIJ\r\nFUNCTION TABLE\r\n",
           "." + bell + symbol_line("CDEFGHIJ", n + 1) + " ABCDEFGHIJ \r\n"},
          {"line of 80 stored positions shows 79", long_line + "\r\nFUNCTION TABLE\r\n",
           "." + bell + symbol_line("X", n) + " " + long_line + "\r\n"},
          {"17 terms in one equation", "Q = " + repeated("A", "+", 17) + "\r\nFUNCTION TABLE\r\n",
           "." + bell + symbol_line("A", n) + " Q = " + repeated("A", "+", 17) + " \r\n"},
          {"16 terms, then one for the partner", "Q = " + repeated("A", "+", 16) + "\r\nR = B\r\nFUNCTION TABLE\r\n",
           ".." + too_many_terms(18, 17)},
          {"10 terms, then 7 for the partner",
           "Q = " + repeated("A", "+", 10) + "\r\nR = " + repeated("B", " + ", 7) + "\r\nFUNCTION TABLE\r\n",
           ".." + too_many_terms(18, 17)},
          {"enable clauses count toward the pair",
           "IF (B) Q = " + repeated("A", "+", 15) + "\r\nR = B\r\nFUNCTION TABLE\r\n", ".." + too_many_terms(18, 17)},
          {"two equations on one line", "Q = A R = B\r\nFUNCTION TABLE\r\n",
           std::string(17, '.') + too_many_terms(18, 17)},
      });
}

TEST(EquationMessages, Zedrax84) {
  const DeviceProfile& device = zedrax84_profile();
  int n = first_equation_line(device) + 4;
  // Unlike the 40-pin program, this one prints no blank before the design line and shows all 80
  // stored positions. Number and text can also come from different lines: with 17 terms the
  // message gives the number of the equation's line but shows the heading after it. The partner
  // pin here is 15.
  run_message_cases(
      device, {
                  {"output symbol names no pin", "X = A\r\nFUNCTION TABLE\r\n",
                   "." + bell + symbol_line("X", n) + "X = A \r\n"},
                  {"input-only pin as output", "P6 = A\r\nFUNCTION TABLE\r\n",
                   "." + bell + symbol_line("P6", n) + "P6 = A \r\n" +
                       "THIS PIN, NUMBER  6 IS AN INVALID OUTPUT PIN FOR VQL93K41\r\n"},
                  {"pin without input column as literal", "Q = P9 * A\r\nFUNCTION TABLE\r\n",
                   "." + bell + symbol_line("P9", n) + "Q = P9 * A \r\n" +
                       "THIS PIN NUMBER  9 IS AN INVALID INPUT PIN FOR VQL93K41\r\n"},
                  {"literal at the end of a line reports the next line", "Q = A + ZZ\r\nR = B\r\nFUNCTION TABLE\r\n",
                   "." + bell + symbol_line("ZZ", n + 1) + "R = B \r\n"},
                  // The text line is the cursor's: the line after the stray symbol.
                  {"text after an equation begins no equation", "Q = A B\r\nFUNCTION TABLE\r\n",
                   "." + bell + symbol_line("B", n) + "FUNCTION TABLE \r\n"},
                  {"line of 80 stored positions shows all", long_line + "\r\nFUNCTION TABLE\r\n",
                   "." + bell + symbol_line("X", n) + long_line + " \r\n"},
                  {"17 terms in one equation", "Q = " + repeated("A", "+", 17) + "\r\nFUNCTION TABLE\r\n",
                   "." + bell + symbol_line("A", n) + "FUNCTION TABLE \r\n"},
                  {"16 terms, then one for the partner",
                   "Q = " + repeated("A", "+", 16) + "\r\nR = B\r\nFUNCTION TABLE\r\n", ".." + too_many_terms(15, 17)},
                  {"two equations on one line", "Q = A R = B\r\nFUNCTION TABLE\r\n",
                   std::string(17, '.') + too_many_terms(15, 17)},
              });
}

// The pair limit is tested when the failing term's first literal has been read:
// the terms before it are in the map.
TEST(EquationMessages, PairLimitLeavesEarlierTermsCompiled) {
  // The pair owns 16 rows. Q fills rows 1 to 10 upwards and R fills rows 16 to 11 downwards, so
  // R's seventh term would need row 17 - 7 = 10, which already holds a term of Q.
  const DeviceProfile& device = zedrax40_profile();
  std::string equations =
      "Q = " + repeated("A", "+", 10) + "\r\nR = " + repeated("B", " + ", 7) + "\r\nFUNCTION TABLE\r\n";
  CompileSession s = compile_session(device, design_body(device, equations, names40));
  std::vector<UsedRow> rows;
  for (int k = 1; k <= 10; ++k) rows.push_back({k, 17, {2}});
  for (int k = 1; k <= 6; ++k) rows.push_back({17 - k, 18, {6}});
  expect_rows(device, s.run->fuses, rows);
  EXPECT_EQ(s.run->tables.term_count[17], 10);
  // The seventh term is counted before the limit stops it, yet expect_rows finds no row for it.
  EXPECT_EQ(s.run->tables.term_count[18], 7);
}

// ---------------------------------------------------------------------------
// Random valid designs: whatever their shape, the map keeps its invariants.

TEST(EquationProperties, RandomDesignsKeepTheMapConsistent) {
  for (const DeviceProfile* device : {&zedrax40_profile(), &zedrax84_profile()}) {
    // The seed alone decides the design, and the trace prints it, so a failing design can be made
    // again from the device and the seed.
    for (unsigned seed = 1; seed <= 120; ++seed) {
      SCOPED_TRACE(std::string(device->part_type) + " seed " + std::to_string(seed));
      // Filled by make along with the text: it records the rows, polarities and set marks that the
      // design must produce.
      Model model;
      std::string body = DesignMaker(*device, seed).make(model);
      // Keeps the design under the loader's limit of 9000 characters. Each line has two bytes of
      // line end here and takes no more than that beyond its letters when stored, so the stored
      // count cannot exceed the body size.
      ASSERT_LT(body.size(), 8000u);
      // With the closing blank, 79 characters fill the 80 positions of a stored line. A cut line
      // would make the model wrong and point the failure at the compiler.
      for (size_t start = 0, end; (end = body.find("\r\n", start)) != std::string::npos; start = end + 2) {
        ASSERT_LE(end - start, 79u) << "a design line the loader would cut";
      }
      CompileSession s = compile_session(*device, body);
      ASSERT_TRUE(s.menu_shown) << s.after_summary << body;
      // The carriage return that opens the menu must follow the dots directly, which rules out
      // both an extra dot and a message.
      ASSERT_EQ(s.after_summary.substr(0, model.equations + 1), std::string(model.equations, '.') + "\r");
      const FuseMap& map = s.run->fuses;
      EXPECT_EQ(blown_count(map), blown_recount(*device, map));
      std::vector<UsedRow> rows;
      for (const auto& [row, used] : model.rows) rows.push_back(used);
      expect_rows(*device, map, rows);
      for (int p = 1; p <= device->pin_count; ++p) {
        auto it = model.polarity.find(p);
        ASSERT_EQ(polarity_blown(map, p), it != model.polarity.end() && it->second) << "pin " << p;
      }
      for (int set = 1; set <= device->output_set_count; ++set) {
        EXPECT_EQ(output_set(map, set).bypass, model.bypassed_sets.count(set) == 1) << set;
        EXPECT_EQ(output_set(map, set).registered, model.registered_sets.count(set) == 1) << set;
      }
      // Stops at the first bad design. The check is needed because the EXPECT lines, and the
      // ASSERT inside expect_rows, do not end this test.
      if (HasFailure()) return;
    }
  }
}

}  // namespace

namespace {

// The real programs end on a design error with status 0 and the same bytes.
TEST(EquationMessages, ProgramsEndAfterTheMessage) {
  struct Case {
    // A reference, so the profile must outlive the table; the tests above also take the address of
    // what these functions return.
    const DeviceProfile& device;
    const char* binary;
    std::string expected;
  } cases[] = {
      {zedrax40_profile(), ZEDRAX40_BINARY,
       "." + bell + symbol_line("ZZ", first_equation_line(zedrax40_profile()) + 4) + " Q = A * ZZ + B \r\n"},
      {zedrax84_profile(), ZEDRAX84_BINARY,
       "." + bell + symbol_line("ZZ", first_equation_line(zedrax84_profile()) + 4) + "Q = A * ZZ + B \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binary);
    TempDir dir;
    std::string body = design_body(c.device, "Q = A * ZZ + B\r\nFUNCTION TABLE\r\n", names_for(c.device));
    write_file(dir.file("DESIGN.PLD"), design_file(part_header(c.device), body));
    // The drive letter in front of both names is dropped: the session reads DESIGN.PLD and creates
    // OUT.TXT in its working directory. The "Q" and "N" are there in case the menu comes up, and
    // would then add text that the comparison catches.
    std::string console = run_binary(c.binary, dir.path(), "A:DESIGN.PLD\nA:OUT.TXT\nQ\nN\n");
    std::string summary_end = std::string(c.device.load_summary_tail) + "\r\n\r\n";
    size_t at = console.find(summary_end);
    // Without this check a missing summary would make the substr below start at a meaningless
    // position.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(console.substr(at + summary_end.size()), c.expected);
    EXPECT_EQ(read_file(dir.file("OUT.TXT")), "");
    EXPECT_TRUE(file_exists(dir.file("OUT.TXT")));
  }
}

}  // namespace

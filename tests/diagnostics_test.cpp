#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

// 40-pin pin list on file lines 5 to 8: A and B are inputs (pins 11, 12), Q and R
// the outputs of the first pair (17, 18), S an output of the second set (37),
// CLK and GND pins that are no outputs (6) and have no input column (10).
const std::string pins40 =
    "P1 P2 P3 P4 P5 CLK P7 P8 P9 GND\r\n"
    "A B P13 P14 P15 P16 Q R P19 P20\r\n"
    "P21 P22 P23 P24 P25 P26 P27 P28 P29 P30\r\n"
    "P31 P32 P33 P34 P35 P36 S P38 P39 P40\r\n";

// 84-pin pin list on file lines 5 to 13: A is pin 1, Q pin 14.
std::string pins84() {
  std::string text;
  for (int pin = 1; pin <= 84; ++pin) {
    text += pin == 1 ? "A" : pin == 14 ? "Q" : std::string("P").append(std::to_string(pin));
    text += pin % 10 == 0 || pin == 84 ? "\r\n" : " ";
  }
  return text;
}

std::string comment_lines(int first_file_line, int count) {
  std::string text;
  for (int n = first_file_line; n < first_file_line + count; ++n) text.append("; C").append(std::to_string(n)).append("\r\n");
  return text;
}

// Lines of 79 characters, each stored as 80.
std::string long_lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.append(79, 'X').append("\r\n");
  return text;
}

std::string sixteen_terms() {
  std::string text = "A";
  for (int i = 1; i < 16; ++i) text += " + A";
  return text;
}

const std::string d40 = "VQL57K09";

struct Case {
  const char* name;
  std::string header;  // family word and part type
  std::string body;
  std::vector<std::string> options;
  int status;
  std::string diagnostics;  // standard error
};

// Each design error of the programs, worded for a build, on the file line the
// programs name, with that line as written; nothing is written for the design.
TEST(Diagnostics, DesignErrorsNameFileLineAndText) {
  const Case cases[] = {
      {"unknown symbol", d40, pins40 + "Q = A * ZZ + B\r\nFUNCTION TABLE\r\n", {}, 1,
       "D.PLD:9: error: ZZ is not a pin name\n    Q = A * ZZ + B\n"},
      {"unknown symbol, reported where the next symbol stands", d40, pins40 + "Q = ZZ\r\n   + A\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:10: error: ZZ is not a pin name\n       + A\n"
       "D.PLD:9: note: ZZ ends this line; the error is counted on the next line that holds anything\n    Q = ZZ\n"},
      {"literal without an input column, counted past a comment line", d40,
       pins40 + "Q = A * GND\r\n; NOTE\r\n\r\nR = B\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:12: error: GND is pin 10, which cannot feed a product term in the 40-pin device (part type 57K09)\n"
       "    R = B\n"
       "D.PLD:9: note: GND ends this line; the error is counted on the next line that holds anything\n"
       "    Q = A * GND\n"},
      {"output in lower case", d40, pins40 + "q = A\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:9: error: q is not a pin name (pin 17 is Q: upper and lower case differ)\n    q = A\n"},
      {"parentheses", d40, pins40 + "Q = A * (B + A)\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:9: error: (B is not a pin name (\"(\" became part of the name: terms cannot be grouped, multiply them "
       "out)\n    Q = A * (B + A)\n"},
      {"unknown symbol, 84 pins", "VQL93K41", pins84() + "Q = A * ZZ + A\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:14: error: ZZ is not a pin name\n    Q = A * ZZ + A\n"},
      {"unknown symbol that the heading line after it passes over, built leniently", d40,
       pins40 + "Q = A * ZZ\r\nDESCRIPTION\r\n", {"--lenient"}, 0,
       "D.PLD:9: warning: compilation ended here without an error: \"ZZ\" is no pin name, and an error on the "
       "DESCRIPTION line ends the equations silently; no \"=\" mark follows\n    Q = A * ZZ\n"},
      {"invalid output", d40, pins40 + "CLK = A\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:9: error: CLK is pin 6, which is not an output of the 40-pin device (part type 57K09)\n    CLK = A\n"},
      {"invalid input", d40, pins40 + "Q = A\r\n  + GND * B\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:10: error: GND is pin 10, which cannot feed a product term in the 40-pin device (part type 57K09)\n"
       "      + GND * B\n"},
      {"misplaced symbol", d40, pins40 + "Q = A B\r\nR = B\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:9: error: B neither starts a new equation nor is joined to the terms before it by + or *\n    Q = A B\n"},
      {"too many terms", d40, pins40 + "Q = " + sixteen_terms() + "\r\nR = B\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:10: error: too many product terms for the output pair of pin 18 (R): 17, at most 16 for both outputs "
       "together\n    R = B\n"},
      {"registered set made combinatorial", d40, pins40 + "Q := A\r\nR = B\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:10: error: output pin 18 (R) cannot be combinatorial (=): an output of its set is already registered "
       "(:=)\n    R = B\n"},
      {"fed-back output made combinatorial", d40, pins40 + "S = Q\r\nQ = B\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:10: error: output pin 17 (Q) cannot be combinatorial (=): it is already used as an input, and a "
       "combinatorial output has no feedback\n    Q = B\n"},
      {"combinatorial set made registered", d40, pins40 + "Q = A\r\nR := B\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:10: error: output pin 18 (R) cannot be registered (:=): an output of its set is already combinatorial "
       "(=)\n    R := B\n"},
      {"feedback of a combinatorial set", d40, pins40 + "Q = A\r\nS = R * A\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:10: error: pin 18 (R) cannot be used as an input: its output set is combinatorial (=) and has no "
       "feedback\n    S = R * A\n"},
      {"short pin list", d40, pins40.substr(0, pins40.size() - 6) + "\r\nQ = A\r\nDESCRIPTION\r\n", {}, 1,
       "D.PLD:9: error: fewer than 40 pin names in the pin list: the last name taken is followed by an operator\n"
       "    Q = A\n"},
      {"pin list cut short by the end of the design", d40, "A B C\r\nD E\r\n", {}, 1,
       "D.PLD:6: error: fewer than 40 pin names in the pin list: the design ends after 5 of them\n    D E\n"},
      {"no pin list at all", d40, "", {}, 1,
       "D.PLD: error: fewer than 40 pin names in the pin list: the design ends after 0 of them\n"},
      {"unknown part type", "VQL12345", pins40, {}, 1,
       "D.PLD:1: error: part type '12345' names no known device; expected 57K09 (40 pins) or 93K41 (84 pins)\n"
       "    VQL12345 TEST DESIGN\n"},
      {"part type of the other device", d40, pins40, {"-d", "84"}, 1,
       "D.PLD:1: error: part type '57K09' is not that of the 84-pin device (part type 93K41), which -d chose\n"
       "    VQL57K09 TEST DESIGN\n"},
      {"text cut inside the equations", d40, pins40 + "Q = A\r\n" + comment_lines(10, 400), {}, 1,
       "D.PLD:355: error: the design is longer than 9000 stored characters or 350 lines: it is read up to line 354, "
       "and no FUNCTION TABLE or DESCRIPTION line before it ends the equations\n    ; C355\n"},
      {"text cut after the equations", d40, pins40 + "Q = A\r\nDESCRIPTION\r\n" + comment_lines(11, 400), {}, 0,
       "D.PLD:355: warning: this line and every line after it (56 lines) are not read: the stored design text holds "
       "at most 350 lines\n    ; C355\n"},
      {"stored characters over 9000 after the equations", d40, pins40 + "Q = A\r\nDESCRIPTION\r\n" + long_lines(200), {},
       0,
       "D.PLD:121: warning: this line and every line after it (90 lines) are not read: the stored design text holds "
       "at most 9000 characters\n    " + std::string(79, 'X') + "\n"},
      {"forced device that fits", d40, pins40 + "Q = A\r\nDESCRIPTION\r\n", {"-d", "40"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("D.PLD"), design_file(c.header, c.body));
    std::vector<std::string> args{"build"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("D.PLD");
    CommandResult r = run_command(ZEDRAX_BINARY, args, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.diagnostics);
    EXPECT_EQ(file_exists(dir.file("D.jed")), c.status == 0);
  }
}

TEST(Diagnostics, AFileEndingInsideTheHeader) {
  TempDir dir;
  write_file(dir.file("D.PLD"), "VQL57K09 TITLE\r\nSECOND\r\nTHIRD");
  CommandResult r = run_command(ZEDRAX_BINARY, {"build", "D.PLD", "--listing", "D.LST"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "D.PLD: error: the file ends before its four header lines are complete\n");
  EXPECT_FALSE(file_exists(dir.file("D.jed")));
  EXPECT_FALSE(file_exists(dir.file("D.LST")));
}

}  // namespace

#include <gtest/gtest.h>

#include <cerrno>

#include "cli/wording.h"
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
    // Apart from pins 1 and 14 a name is P and its pin number, so an expected message such as "pin
    // 84 is "P84"" shows at once whether a name landed on its own pin.
    text += pin == 1 ? "A" : pin == 14 ? "Q" : std::string("P").append(std::to_string(pin));
    text += pin % 10 == 0 || pin == 84 ? "\r\n" : " ";
  }
  return text;
}

// Each line carries the number of the file line it is meant to stand on, so an expected "; C355"
// under position 355 proves that the number and the text shown belong together. The caller must
// pass the right first line: 10 after the pin list and one equation, 11 when a heading follows the
// equation. The lines are short on purpose: 400 of them store at most 7 characters each, 2800 in
// all, so the limit of 350 lines is passed and the one of 9000 characters is not.
std::string comment_lines(int first_file_line, int count) {
  std::string text;
  for (int n = first_file_line; n < first_file_line + count; ++n)
    text.append("; C").append(std::to_string(n)).append("\r\n");
  return text;
}

// Lines of 79 characters, each stored as 80.
std::string long_lines(int count) {
  // The CR LF pair counts as one stored character, hence 80. 79 is also the last column the
  // program reads, so no line here draws the warning about lost text. 200 such lines with the six
  // lines before them make 206 body lines, under the limit of 350, so the character limit is the
  // one that cuts the text.
  std::string text;
  for (int i = 0; i < count; ++i) text.append(79, 'X').append("\r\n");
  return text;
}

// One term plus fifteen more fills an output pair exactly to its limit, which is still accepted.
// The next term is the 17th, whether it continues the same equation (pin 17, Q) or begins that of
// the pair's other output (pin 18, R); the two cases have different messages.
std::string sixteen_terms() {
  std::string text = "A";
  for (int i = 1; i < 16; ++i) text += " + A";
  return text;
}

// The family word takes columns 1 to 3 and the part type columns 4 to 8, which is why errors about
// the part type point at 1:4 with a caret and four tildes.
const std::string d40 = "VQL57K09";

// One run of the build command: the design it gets, the options it is given and all that it must
// answer.
struct Case {
  const char* name;
  std::string header;  // family word and part type
  std::string body;
  // Placed between the word build and the file name; empty for a plain build.
  std::vector<std::string> options;
  // The expected exit status. It also settles the output file: 0 requires D.jed to exist, and any
  // other value requires that it does not.
  int status;
  // Compared as a whole, so an extra note or a missing line end fails the case. An empty string
  // demands that the program prints nothing there; a warning appears here along with status 0.
  std::string diagnostics;  // standard error
};

// Each design error of the programs, worded for a build, on the file line the
// programs name, with that line as written; nothing is written for the design.
TEST(Diagnostics, DesignErrorsNameFileLineAndText) {
  const Case cases[] = {
      {"unknown symbol",
       d40,
       pins40 + "Q = A * ZZ + B\r\nFUNCTION TABLE\r\n",
       {},
       1,
       "D.PLD:9:9: error: ZZ is not a pin name\nQ = A * ZZ + B\n        ^~\n"},
      {"a name that looks like one pin's",
       d40,
       pins40 + "Q = A * PI3 + B\r\nFUNCTION TABLE\r\n",
       {},
       1,
       "D.PLD:9:9: error: PI3 is not a pin name (did you mean P13, pin 13?)\nQ = A * PI3 + B\n        ^~~\n"},
      {"a name one character off several pins'",
       d40,
       pins40 + "Q = A * P1X + B\r\nFUNCTION TABLE\r\n",
       {},
       1,
       "D.PLD:9:9: error: P1X is not a pin name\nQ = A * P1X + B\n        ^~~\n"},
      {"unknown symbol, reported where the next symbol stands",
       d40,
       pins40 + "Q = ZZ\r\n   + A\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:9:5: error: ZZ is not a pin name\nQ = ZZ\n    ^~\n"},
      {"literal without an input column, counted past a comment line",
       d40,
       pins40 + "Q = A * GND\r\n; NOTE\r\n\r\nR = B\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:9:9: error: GND is pin 10, which cannot feed a product term in the 40-pin device (part type 57K09)\n"
       "Q = A * GND\n"
       "        ^~~\n"
       "D.PLD:12:1: note: the interactive programs report this error on line 12\n"
       "R = B\n"
       "^\n"},
      {"output in lower case",
       d40,
       pins40 + "q = A\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:9:1: error: q is not a pin name (pin 17 is Q: upper and lower case differ)\nq = A\n^\n"},
      {"parentheses",
       d40,
       pins40 + "Q = A * (B + A)\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:9:9: error: (B is not a pin name (\"(\" became part of the name: terms cannot be grouped, multiply them "
       "out)\nQ = A * (B + A)\n        ^~\n"},
      {"unknown symbol, 84 pins",
       "VQL93K41",
       pins84() + "Q = A * ZZ + A\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:14:9: error: ZZ is not a pin name\nQ = A * ZZ + A\n        ^~\n"},
      {"unknown symbol that the heading line after it passes over, built leniently",
       d40,
       pins40 + "Q = A * ZZ\r\nDESCRIPTION\r\n",
       {"--lenient"},
       0,
       "D.PLD:9:9: warning: compilation ends here, and the interactive programs say nothing: ZZ is not a pin name, and "
       "an error on the "
       "DESCRIPTION line ends the equations silently; no \"=\" mark follows\nQ = A * ZZ\n        ^~\n"},
      {"invalid output",
       d40,
       pins40 + "CLK = A\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:9:1: error: CLK is pin 6, which is not an output of the 40-pin device (part type 57K09)\nCLK = A\n^~~\n"},
      {"invalid input",
       d40,
       pins40 + "Q = A\r\n  + GND * B\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:10:5: error: GND is pin 10, which cannot feed a product term in the 40-pin device (part type 57K09)\n"
       "  + GND * B\n"
       "    ^~~\n"},
      {"misplaced symbol",
       d40,
       pins40 + "Q = A B\r\nR = B\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:9:7: error: B neither starts a new equation nor is joined to the terms before it by + or *\nQ = A B\n"
       "      ^\n"},
      {"too many terms",
       d40,
       pins40 + "Q = " + sixteen_terms() + "\r\nR = B\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:10:5: error: too many product terms for the output pair of pin 18 (R): 17, at most 16 for both outputs "
       "together\nR = B\n    ^\n"},
      {"registered set made combinatorial",
       d40,
       pins40 + "Q := A\r\nR = B\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:10:1: error: output pin 18 (R) cannot be combinatorial (=): an output of its set is already registered "
       "(:=)\nR = B\n^\n"},
      {"fed-back output made combinatorial",
       d40,
       pins40 + "S = Q\r\nQ = B\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:10:1: error: output pin 17 (Q) cannot be combinatorial (=): it is already used as an input, and a "
       "combinatorial output has no feedback\nQ = B\n^\n"},
      {"combinatorial set made registered",
       d40,
       pins40 + "Q = A\r\nR := B\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:10:1: error: output pin 18 (R) cannot be registered (:=): an output of its set is already combinatorial "
       "(=)\nR := B\n^\n"},
      {"feedback of a combinatorial set",
       d40,
       pins40 + "Q = A\r\nS = R * A\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:10:5: error: pin 18 (R) cannot be used as an input: its output set is combinatorial (=) and has no "
       "feedback\nS = R * A\n    ^\n"},
      {"short pin list",
       d40,
       pins40.substr(0, pins40.size() - 6) + "\r\nQ = A\r\nDESCRIPTION\r\n",
       {},
       1,
       "D.PLD:9:3: error: fewer than 40 pin names in the pin list: the last name taken is followed by an operator "
       "(line 8 holds fewer names than the others)\n"
       "Q = A\n"
       "  ^\n"},
      {"pin list cut short by the end of the design",
       d40,
       "A B C\r\nD E\r\n",
       {},
       1,
       "D.PLD:6:4: error: fewer than 40 pin names in the pin list: the design ends after 5 of them\nD E\n   ^\n"},
      {"no pin list at all",
       d40,
       "",
       {},
       1,
       "D.PLD: error: fewer than 40 pin names in the pin list: the design ends after 0 of them\n"},
      {"unknown part type",
       "VQL12345",
       pins40,
       {},
       1,
       "D.PLD:1:4: error: part type '12345' names no known device; expected 57K09 (40 pins) or 93K41 (84 pins)\n"
       "VQL12345 TEST DESIGN\n"
       "   ^~~~~\n"},
      {"part type of the other device",
       d40,
       pins40,
       {"-d", "84"},
       1,
       "D.PLD:1:4: error: part type '57K09' is not that of the 84-pin device (part type 93K41), which -d chose\n"
       "VQL57K09 TEST DESIGN\n"
       "   ^~~~~\n"},
      // 4 pin-list lines, the equation and 400 comment lines: 405 body lines.
      {"text cut inside the equations",
       d40,
       pins40 + "Q = A\r\n" + comment_lines(10, 400),
       {},
       1,
       "D.PLD:355:1: error: the design is read only up to line 354, and no FUNCTION TABLE or DESCRIPTION line before "
       "it ends the equations: the stored design text holds at most 350 lines, and the design's body has 405 (55 too "
       "many)\n; C355\n^\n"},
      {"text cut after the equations",
       d40,
       pins40 + "Q = A\r\nDESCRIPTION\r\n" + comment_lines(11, 400),
       {},
       0,
       "D.PLD:355:1: warning: this line and every line after it (56 lines) are not read: the stored design text holds "
       "at most 350 lines, and the design's body has 406 (56 too many)\n; C355\n^\n"},
      // The pin list stores 142 characters and the two lines after it 18: 160
      // and 200 lines of 80 make 16160; 110 of them fit, up to file line 120.
      {"stored characters over 9000 after the equations",
       d40,
       pins40 + "Q = A\r\nDESCRIPTION\r\n" + long_lines(200),
       {},
       0,
       "D.PLD:121:1: warning: this line and every line after it (90 lines) are not read: the stored design text holds "
       "at most 9000 characters, and the design's body stores 16160 (7160 too many)\n" +
           std::string(79, 'X') + "\n^\n"},
      {"forced device that fits", d40, pins40 + "Q = A\r\nDESCRIPTION\r\n", {"-d", "40"}, 0, ""},
  };
  // The checks are EXPECT, not ASSERT, so one wrong wording does not hide the results of the cases
  // after it; the trace names the case that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case: a D.jed left by an earlier successful case would otherwise
    // make the check for the output file meaningless.
    TempDir dir;
    write_file(dir.file("D.PLD"), design_file(c.header, c.body));
    std::vector<std::string> args{"build"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The file goes in by its bare name because the diagnostics repeat the name as given; with a
    // full path the expected texts would depend on the temporary directory.
    args.push_back("D.PLD");
    CommandResult r = run_command(ZEDRAX_BINARY, args, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.diagnostics);
    // Checks both directions: a refused design must leave no output behind, and a design that only
    // drew a warning must still be built.
    EXPECT_EQ(file_exists(dir.file("D.jed")), c.status == 0);
  }
}

// The note on the line the interactive programs report an error on: said when
// that is two lines or more away; for the very next line only with --notes.
TEST(Diagnostics, ReportedLineNoteOnlyFarOrWithNotes) {
  const std::string gnd =
      "D.PLD:9:9: error: GND is pin 10, which cannot feed a product term in the 40-pin device "
      "(part type 57K09)\nQ = A * GND\n        ^~~\n";
  // The error and its note are stored separately so that one entry serves the runs with and
  // without --notes. The cases differ in the distance between the line at fault and the one the
  // interactive programs report: none, one line (9 and 10) and two lines (9 and 11).
  const struct {
    const char* name;
    std::string body;
    std::string error;
    // Empty where both lines are the same: there even --notes must add nothing.
    std::string note;  // the reported-line note
    // True only for the distance of two lines, where the note has to appear unasked.
    bool note_without_option;
  } cases[] = {
      {"same line", pins40 + "Q = A * ZZ + B\r\nFUNCTION TABLE\r\n",
       "D.PLD:9:9: error: ZZ is not a pin name\nQ = A * ZZ + B\n        ^~\n", "", false},
      {"next line", pins40 + "Q = ZZ\r\n   + A\r\nDESCRIPTION\r\n",
       "D.PLD:9:5: error: ZZ is not a pin name\nQ = ZZ\n    ^~\n",
       "D.PLD:10:4: note: the interactive programs report this error on line 10\n   + A\n   ^\n", false},
      {"two lines on", pins40 + "Q = A * GND\r\n\r\nR = B\r\nDESCRIPTION\r\n", gnd,
       "D.PLD:11:1: note: the interactive programs report this error on line 11\nR = B\n^\n", true},
  };
  // Three designs, two commands and two settings of the option give twelve runs; build and check
  // must word the same design alike.
  for (const auto& c : cases) {
    for (const char* command : {"build", "check"}) {
      for (bool notes : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", " + command + (notes ? " --notes" : ""));
        TempDir dir;
        write_file(dir.file("D.PLD"), design_file(d40, c.body));
        std::vector<std::string> args{command};
        if (notes) args.push_back("--notes");
        args.push_back("D.PLD");
        CommandResult r = run_command(ZEDRAX_BINARY, args, dir.path());
        EXPECT_EQ(r.status, 1);
        // The conditional takes in the whole "or": the note is expected if the option is given or
        // if the case needs no option. For the next-line case that means two texts, the error
        // alone without --notes and the error followed by the note with it.
        EXPECT_EQ(r.err, c.error + (notes || c.note_without_option ? c.note : ""));
      }
    }
  }
}

// A file that stops within the header gets a message without a line number, and neither the fuse
// file nor the requested listing may be left behind. A complete header followed by nothing is
// another error, the one about the pin list ending after 0 names.
TEST(Diagnostics, AFileEndingInsideTheHeader) {
  TempDir dir;
  // Written directly, since design_file would supply all four header lines. There are three here,
  // the last without a line end.
  write_file(dir.file("D.PLD"), "VQL57K09 TITLE\r\nSECOND\r\nTHIRD");
  CommandResult r = run_command(ZEDRAX_BINARY, {"build", "D.PLD", "--listing", "D.LST"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "D.PLD: error: the file ends before its four header lines are complete\n");
  EXPECT_FALSE(file_exists(dir.file("D.jed")));
  EXPECT_FALSE(file_exists(dir.file("D.LST")));
}

// The 84-pin pin list with `after_last` after the name of pin 84.
std::string pins84_with(const std::string& after_last) {
  std::string text = pins84();
  return text.insert(text.size() - 2, after_last);
}

// Like Case but without options: these designs are all built with the plain command.
struct SymptomCase {
  const char* name;
  std::string header;  // family word and part type
  // A std::string rather than a C string because one body holds a NUL byte. That body is made with
  // an explicit length of 10, as a length found by searching for the terminator would stop after
  // "P1 P2".
  std::string body;
  int status;
  std::string diagnostics;  // standard error of a build, caret lines included
};

// Each message that names what the text most likely holds, where the compiler
// itself only meets a symptom: its text, line, column and caret.
TEST(Diagnostics, EachSymptomNamesItsCause) {
  // Some positions follow from counting. The 40-pin list under the 84-pin part type yields 40
  // names, then Q, A and DESCRIPTION are taken too, which makes the 43 in the message, and the
  // error stands just past the 11 letters of DESCRIPTION, at 10:12. For the bytes that are no
  // text, the header's 60 and the 5 of "P1 P2" put the bad byte at offset 65; the Ctrl-Z after the
  // full design is at 60 + 146 + 20 = 226, so the X behind it is at 227.
  const SymptomCase cases[] = {
      {"the 17th product term of one equation", d40,
       pins40 + "Q = " + sixteen_terms() + "\r\n  + B\r\nR = B\r\nDESCRIPTION\r\n", 1,
       "D.PLD:10:5: error: B begins the 17th product term of pin 17 (Q): one equation holds at most 16 product "
       "terms\n"
       "  + B\n"
       "    ^\n"},
      {"an enable clause without its \")\"", d40, pins40 + "IF (A * B Q = B\r\nDESCRIPTION\r\n", 1,
       "D.PLD:9:4: error: the enable clause opened here has no \")\" before the \"=\": its terms are read again for "
       "each equation until the output pair of pin 17 (Q) holds more than 16 product terms\n"
       "IF (A * B Q = B\n"
       "   ^\n"},
      {"a trailing \"+\"", d40, pins40 + "Q = A +\r\nR = B\r\nDESCRIPTION\r\n", 1,
       "D.PLD:10:1: error: the equation before R ends in \"+\", so R, the output of the next equation, is read as its "
       "literal: remove the \"+\" or write what follows it\n"
       "R = B\n"
       "^\n"},
      {"an empty right-hand side", d40, pins40 + "Q =\r\nR = B\r\nDESCRIPTION\r\n", 1,
       "D.PLD:10:1: error: the equation before R has nothing after its \"=\", so R, the output of the next equation, "
       "is read as its literal: write its terms after the \"=\"\n"
       "R = B\n"
       "^\n"},
      {"a clause without the word before its \"(\"", d40, pins40 + "Q = A\r\n(B) R = A\r\nDESCRIPTION\r\n", 1,
       "D.PLD:10:2: error: an enable clause needs a word before its \"(\", such as IF: without one the \"(\" joins B "
       "to the equation before, where it makes no sense\n"
       "(B) R = A\n"
       " ^\n"},
      {"a comment touching the name before it", d40, pins40 + "Q = A;no blank\r\nR = B\r\nDESCRIPTION\r\n", 1,
       "D.PLD:9:5: error: the comment touches A, so the name runs on into the next line as AR: put a blank before the "
       "\";\"\n"
       "Q = A;no blank\n"
       "    ^\n"},
      {"a comment after a name, the next line indented: the name does not run on", d40,
       pins40 + "Q = ZZ;c\r\n  R = B\r\nDESCRIPTION\r\n", 1,
       "D.PLD:9:5: error: ZZ is not a pin name\n"
       "Q = ZZ;c\n"
       "    ^~\n"},
      {"a pin list with a name left out in its second line", d40,
       "P1 P2 P3 P4 P5 CLK P7 P8 P9 GND\r\nA B P13 P14 P15 Q R P19 P20\r\nP21 P22 P23 P24 P25 P26 P27 P28 P29 P30\r\n"
       "P31 P32 P33 P34 P35 P36 S P38 P39 P40\r\nQ = A\r\nDESCRIPTION\r\n",
       1,
       "D.PLD:9:3: error: fewer than 40 pin names in the pin list: the last name taken is followed by an operator "
       "(line 6 holds fewer names than the others)\n"
       "Q = A\n"
       "  ^\n"},
      {"a 40-pin design under the 84-pin part type", "VQL93K41", pins40 + "Q = A\r\nDESCRIPTION\r\n", 1,
       "D.PLD:10:12: error: fewer than 84 pin names in the pin list: the design ends after 43 of them: the pin list "
       "holds 40 names, as one for the 40-pin device does, whose part type is 57K09, not 93K41\n"
       "DESCRIPTION\n"
       "           ^\n"},
      {"two equations on one line", d40, pins40 + "Q = A  S := B\r\nDESCRIPTION\r\n", 1,
       "D.PLD:9:5: error: two equations stand on one line: the compiler reads a line's terms from its first \"=\" for "
       "every equation on it, until the output pair of pin 37 (S) holds more than 16 product terms; put each equation "
       "on a line of its own\n"
       "Q = A  S := B\n"
       "    ^\n"},
      {"a heading with two blanks", d40, pins40 + "Q = A\r\nFUNCTION  TABLE\r\nA Q\r\n", 1,
       "D.PLD:10:1: error: a heading is written FUNCTION TABLE, with one blank between the words: this FUNCTION is "
       "read as a symbol of the equations\n"
       "FUNCTION  TABLE\n"
       "^~~~~~~~\n"},
      {"a heading in lower case", d40, pins40 + "Q = A\r\ndescription\r\nTEXT\r\n", 1,
       "D.PLD:10:1: error: headings are written in capitals: \"description\" is read as a symbol of the equations; "
       "write DESCRIPTION\n"
       "description\n"
       "^~~~~~~~~~~\n"},
      {"the function table heading in lower case", d40, pins40 + "Q = A\r\nfunction table\r\nA Q\r\n", 1,
       "D.PLD:10:1: error: headings are written in capitals: \"function\" is read as a symbol of the equations; "
       "write FUNCTION TABLE\n"
       "function table\n"
       "^~~~~~~~\n"},
      {"a blank after the family word", "VQL 57K09", pins40 + "Q = A\r\nDESCRIPTION\r\n", 1,
       "D.PLD:1:4: error: a blank stands where the part type begins: the part type follows the family word VQL "
       "directly, in columns 4 to 8 (as in VQL57K09 or VQL93K41)\n"
       "VQL 57K09 TEST DESIGN\n"
       "   ^~~~~\n"},
      // "P31 P32 P33 P34 P35 P36 S P38 P39 P40 " is 38 columns.
      {"one name too many in the pin list", d40,
       pins40.substr(0, pins40.size() - 2) + " P41\r\nQ = A\r\nDESCRIPTION\r\n", 1,
       "D.PLD:8:39: error: \"P41\" after the 40th pin name is passed over: the pin list has 41 names, one more than "
       "the device's 40 pins; if a name too many stands in it, every name after that one stands on another pin than "
       "meant (pin 40 is \"P40\")\n"
       "P31 P32 P33 P34 P35 P36 S P38 P39 P40 P41\n"
       "                                      ^~~\n"},
      {"one name too many in the 84-pin list", "VQL93K41", pins84_with(" P85") + "Q := A\r\nDESCRIPTION\r\n", 1,
       "D.PLD:13:17: error: \"P85\" after the 84th pin name is passed over: the pin list has 85 names, one more than "
       "the device's 84 pins; if a name too many stands in it, every name after that one stands on another pin than "
       "meant (pin 84 is \"P84\")\n"
       "P81 P82 P83 P84 P85\n"
       "                ^~~\n"},
      {"feedback refused where the name stands", d40, pins40 + "Q = A\r\nS = R\r\n * A\r\nDESCRIPTION\r\n", 1,
       "D.PLD:10:5: error: pin 18 (R) cannot be used as an input: its output set is combinatorial (=) and has no "
       "feedback\n"
       "S = R\n"
       "    ^\n"},
      {"a fed-back output made combinatorial where it stands", d40, pins40 + "S = Q\r\nQ\r\n = B\r\nDESCRIPTION\r\n", 1,
       "D.PLD:10:1: error: output pin 17 (Q) cannot be combinatorial (=): it is already used as an input, and a "
       "combinatorial output has no feedback\n"
       "Q\n"
       "^\n"},
      {"a registered set made combinatorial where the name stands", d40,
       pins40 + "Q := A\r\n\tR\r\n = B\r\nDESCRIPTION\r\n", 1,
       "D.PLD:10:2: error: output pin 18 (R) cannot be combinatorial (=): an output of its set is already registered "
       "(:=)\n"
       "        R\n"
       "        ^\n"},
      {"a combinatorial set made registered where the name stands", d40,
       pins40 + "Q = A\r\nR\r\n := B\r\nDESCRIPTION\r\n", 1,
       "D.PLD:10:1: error: output pin 18 (R) cannot be registered (:=): an output of its set is already combinatorial "
       "(=)\n"
       "R\n"
       "^\n"},
      // A TAB after 79 characters reaches column 80: the caret line follows the expansion.
      {"text lost at the column limit, with a TAB in it", d40,
       pins40 + "Q = A\r\nDESCRIPTION\r\n" + std::string(79, 'X') + "\tLOST\r\n", 0,
       "D.PLD:11:81: warning: only the first 79 columns of a line are read; \"\\x09LOST\" is lost\n" +
           std::string(79, 'X') + " LOST\n" + std::string(80, ' ') + "^~~~\n"},
      // Offsets: the header holds 60 bytes, the pin list 146, the two lines after it 20.
      {"a NUL byte", d40, std::string("P1 P2\0P3\r\n", 10), 1,
       "D.PLD:5:6: error: this is not a text file: the byte at offset 65 is \\x00 (NUL); a design file holds only "
       "printable characters, blanks, TABs and line ends\n"
       "P1 P2\\x00P3\n"
       "     ^~~~\n"},
      {"an escape sequence", d40, "P1 P2\x1b[2J P3\r\n\x1b[2J\x01\r\n", 1,
       "D.PLD:5:6: error: this is not a text file: the byte at offset 65 is \\x1B (a control character); a design "
       "file holds only printable characters, blanks, TABs and line ends\n"
       "P1 P2\\x1B[2J P3\n"
       "     ^~~~\n"},
      {"text after the Ctrl-Z that ends the design", d40, pins40 + "Q = A\r\nDESCRIPTION\r\n\x1aX", 1,
       "D.PLD:11:2: error: this is not a text file: the byte at offset 227 follows the Ctrl-Z that ends the text, "
       "after which only Ctrl-Z and NUL bytes may pad the file\n"
       "\\x1AX\n"
       "    ^\n"},
      {"Ctrl-Z and NUL padding after the design", d40,
       pins40 + "Q = A\r\nDESCRIPTION\r\n\x1a\x1a" + std::string(3, '\0'), 0, ""},
      {"a form feed between pages", d40, pins40 + "Q = A\r\n\fDESCRIPTION\r\n", 0, ""},
  };
  for (const SymptomCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("D.PLD"), design_file(c.header, c.body));
    // No option is passed, so each explanation of a cause has to appear by default.
    CommandResult r = run_command(ZEDRAX_BINARY, {"build", "D.PLD"}, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.diagnostics);
    // The cases with status 0 matter here too: a lost line tail, Ctrl-Z and NUL padding, or a form
    // feed must not prevent the output.
    EXPECT_EQ(file_exists(dir.file("D.jed")), c.status == 0);
  }
}

// Which read or write ended the records, and the system's reason.
TEST(Diagnostics, RecordEndsSayWhichStreamAndWhy) {
  // The part after the last colon is the system's own text for the error number, so the number has
  // to travel with the record end; the stream and the kind of failure choose the words before it.
  EXPECT_EQ(record_end_message(RecordEnd{RecordStream::design_file, RecordFailure::read_refused, EIO}),
            "a read of the design file was refused: Input/output error");
  EXPECT_EQ(record_end_message(RecordEnd{RecordStream::output_file, RecordFailure::write_refused, ENOSPC}),
            "a write to the output file was refused: No space left on device");
  // An end of input is no system error: with the number 0 the message stops after the stream and
  // adds no colon or reason.
  EXPECT_EQ(record_end_message(RecordEnd{RecordStream::console_input, RecordFailure::end_of_input, 0}),
            "standard input ended");
}

// A read that the system refuses after the open: zedrax says which and why.
TEST(Diagnostics, ARefusedReadOfTheDesignFile) {
  // The open must succeed and the first read must fail, which an ordinary missing or protected
  // file cannot give. The path exists only on systems with a Linux-style /proc, and "self" there
  // means the process that opens it, so zedrax reads its own memory.
  TempDir dir;
  // Reading a process's memory from offset 0 is refused: nothing is mapped there.
  CommandResult r = run_command(ZEDRAX_BINARY, {"build", "-o", "OUT.jed", "/proc/self/mem"}, dir.path());
  // Status 2 sets a failure of the system apart from an error in the design, which gives 1; the
  // message likewise begins with the command's name instead of a file position.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "zedrax build: error: cannot read /proc/self/mem: a read of the design file was refused: Input/output "
            "error\n");
  // The output is named with -o so that it would land in the temporary directory, where its
  // absence can be checked.
  EXPECT_FALSE(file_exists(dir.file("OUT.jed")));
}

}  // namespace

namespace {

// Builds a diagnostic whose message is the same in every case, as the kind of fault and the value
// 'Q' are fixed. Only the position and the source line vary, so a difference in the printed text
// comes from the layout alone.
Diagnostic table_fault(std::string file, int line, int column, int length, std::string source) {
  // Designated initializers must keep the order in which the members are declared; a reordering of
  // Diagnostic's members has to be followed here.
  return Diagnostic{.kind = DiagnosticKind::table_fault,
                    .file = std::move(file),
                    .line = line,
                    .column = column,
                    .length = length,
                    .facts = {.found = TableFault{TableFaultKind::bad_value, line, column, 0, "Q"}},
                    .source = std::move(source)};
}

// Every diagnostic prints in one form, whatever file its line comes from: the
// line unindented, TABs expanded to stops of 8 and control characters escaped,
// the caret under its column with tildes under the rest of its span.
TEST(Diagnostics, OneFormForEveryLineShown) {
  // Begins with the colon so that it can be joined to any prefix: "T:3:5", "T:3", "T" or the
  // command's name.
  const std::string what = ": error: 'Q' is no value: use L or 0, H or 1, X, or C for the clock\n";
  struct ShownCase {
    // The columns count characters of the raw line, not of the printed one. In "A", TAB, "B C" the
    // B is in column 3, but the TAB runs to the stop at 8, so the caret follows 8 blanks. An
    // escape character prints as the four characters \x1B, which moves the A in column 2 behind 4
    // blanks. The sources with that character are split into two literals because "\x1bAB" would
    // take A and B as further hex digits.
    Diagnostic diagnostic;
    // A length of 3 prints a caret and two tildes; a length of 0 prints the caret alone, even past
    // the end of the line.
    std::string printed;
  } cases[] = {
      {table_fault("T", 3, 5, 3, "A B QQQ"), "T:3:5" + what + "A B QQQ\n    ^~~\n"},
      {table_fault("T", 3, 3, 0, "A\tB C"), "T:3:3" + what + "A       B C\n        ^\n"},
      {table_fault("T", 3, 2, 2,
                   "\x1b"
                   "AB"),
       "T:3:2" + what + "\\x1BAB\n    ^~\n"},
      {table_fault("T", 3, 3, 2,
                   "\x1b"
                   "AB"),
       "T:3:3" + what + "\\x1BAB\n     ^~\n"},
      // A place past the line's end, as where a value is missing.
      {table_fault("T", 3, 6, 0, "A B"), "T:3:6" + what + "A B\n     ^\n"},
      // No column: the written line is marked from its first character on.
      {table_fault("T", 3, 0, 0, "  0 1 X"), "T:3" + what + "  0 1 X\n  ^~~~~\n"},
      {table_fault("T", 3, 1, 0, ""), "T:3:1" + what},
      {table_fault("T", 0, 0, 0, ""), "T" + what},
      {table_fault("", 0, 0, 0, ""), "zedrax sim" + what},
  };
  for (const ShownCase& c : cases) EXPECT_EQ(diagnostic_text(c.diagnostic, "zedrax sim"), c.printed);
}

}  // namespace

/*
 * Runs the zedrax command line on small designs written to temporary directories and compares its
 * exit status, error text, output files and memory use with exact expectations. The first group
 * checks diagnostics, the product term summary and exit codes; the second checks designs whose
 * text and fuse map disagree, which fail by default and build under --lenient. For that second
 * group the reference is a session of the interactive zedrax40 program on the same D.PLD, whose
 * fuses must equal those in the JEDEC file. Runs within a test share one directory, so checks that
 * no file was written must come before the run that creates it, or use another output name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/jedec_reader.h"
#include "support/test_support.h"

namespace {

const std::string pins40 =
    "S0 S1 S2 S3 CLK EN CLR UP LOAD GND\r\n"
    "A B C D NC NC Q0 Q1 Q2 Q3\r\n"
    "Q4 Q5 Q6 Q7 NC E F G H VCC\r\n"
    "I J K L NC NC Y0 Y1 Y2 Y3\r\n";

// Three warnings, on file lines 9, 10 and 11.
const std::string faulty = design_file("VQL57K09", pins40 + "Q0 = A * /A\r\nQ0 = B\r\nQ1 = B C\r\n");

// The whole of standard error for faulty, shared by the check and build tests. Each message gives
// file, line and column counted from 1, then the source line, then a caret under that column with
// a tilde for each further character marked: Q0 at column 1 gives "^~", while C at column 8 gives
// seven spaces and a lone "^".
const std::string faulty_warnings =
    "BAD.PLD:9:6: warning: product term 1 of Q0 can never be true: it holds both A and /A\n"
    "Q0 = A * /A\n"
    "     ^\n"
    "BAD.PLD:10:1: warning: Q0 is already written at line 9: this equation starts again at its first row and "
    "overwrites the product term written there, while the term count goes on (2 counted for Q0)\n"
    "Q0 = B\n"
    "^~\n"
    "BAD.PLD:11:8: warning: compilation ends here, and the interactive programs say nothing: C neither starts a new "
    "equation nor is joined to "
    "the terms before it by + or *, and an error on the last line ends the equations silently; no \"=\" mark "
    "follows\n"
    "Q1 = B C\n"
    "       ^\n";

// Iterating a directory skips the "." and ".." entries, so an empty directory counts as 0. The
// count uses up the iterator, which is why a new one is opened for each call.
int entries(const std::string& dir) {
  auto all = std::filesystem::directory_iterator(dir);
  return static_cast<int>(std::distance(begin(all), end(all)));
}

// Uses --lenient because a second equation for the same output is an error without it, and the run
// must reach the summary with status 0.
TEST(ZedraxCheck, WarningsWithTheirLinesAndTheTermsPerPair) {
  TempDir dir;
  write_file(dir.file("BAD.PLD"), faulty);
  CommandResult r = zedrax({"check", "--lenient", "BAD.PLD"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, faulty_warnings);
  // Q0 holds 2 terms over its two equations and Q1 one; the other pairs none.
  EXPECT_EQ(r.out,
            "BAD.PLD: Q0/Q1 (pins 17/18): 3 of 16 product terms used, 13 left\n"
            "BAD.PLD: output pairs unused (pins): 19/20, 21/22, 23/24, 37/38, 39/40, 1/2, 3/4\n");
  // The one entry is BAD.PLD itself, written above.
  EXPECT_EQ(entries(dir.path()), 1) << "check writes no file";
}

TEST(ZedraxCheck, ExitStatus) {
  TempDir dir;
  write_file(dir.file("BAD.PLD"), faulty);
  // ZZ has "+ A" after it on purpose. As the last literal before DESCRIPTION it would instead give
  // the "compilation ends here" message that the departures table covers.
  write_file(dir.file("ERR.PLD"), design_file("VQL57K09", pins40 + "Q0 = ZZ + A\r\nDESCRIPTION\r\n"));
  write_file(dir.file("DEMO.PLD"), read_file(std::string(ZEDRAX_SOURCE_DIR) + "/examples/DEMO.PLD"));
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 1 stands for a design that fails and 2 for a run that could not be carried out as
  // asked. The higher one wins: MISSING.PLD is never written, and naming it beside ERR.PLD, which
  // alone gives 1, must give 2. DEMO.PLD shows that --werror changes nothing for a design without
  // warnings.
  const Case cases[] = {
      {{"check", "--werror", "BAD.PLD"}, 1}, {{"check", "--werror", "DEMO.PLD"}, 0},
      {{"check", "BAD.PLD", "ERR.PLD"}, 1},  {{"check", "MISSING.PLD", "ERR.PLD"}, 2},
      {{"check", "-d", "50", "BAD.PLD"}, 2},
  };
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& arg : c.args) command += arg + " ";
    SCOPED_TRACE(command);
    EXPECT_EQ(zedrax(c.args, dir.path()).status, c.status);
  }
  CommandResult error = zedrax({"check", "ERR.PLD"}, dir.path());
  EXPECT_EQ(error.err, "ERR.PLD:9:6: error: ZZ is not a pin name\nQ0 = ZZ + A\n     ^~\n");
  // The message goes to standard error alone, so a failed design must leave no term summary on
  // standard output.
  EXPECT_EQ(error.out, "");
}

// The JEDEC file takes the design's name with the extension .jed. Quiet mode must empty standard
// error while leaving the status at 0.
TEST(ZedraxCheck, BuildPrintsTheSameWarningsUnlessQuiet) {
  TempDir dir;
  write_file(dir.file("BAD.PLD"), faulty);
  CommandResult built = zedrax({"build", "--lenient", "BAD.PLD"}, dir.path());
  EXPECT_EQ(built.status, 0);
  EXPECT_EQ(built.err, faulty_warnings);
  EXPECT_TRUE(file_exists(dir.file("BAD.jed")));
  CommandResult quiet = zedrax({"build", "--lenient", "-q", "BAD.PLD"}, dir.path());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

// A pin list whose first line runs past column 79 loses its last two names, so
// the pin list takes two symbols of the first equation and ends on its "*".
TEST(ZedraxCheck, AnErrorComesAfterTheWarningsOnTextTheLoaderLeftOut) {
  TempDir dir;
  // The names up to UP take 25 columns and the 54 spaces fill columns 26 to 79, so LOAD begins at
  // column 80, the first one that is not read.
  std::string long_line = "S0 S1 S2 S3 CLK EN CLR UP" + std::string(54, ' ') + "LOAD GND\r\n";
  std::string rest = pins40.substr(pins40.find("\r\n") + 2);
  write_file(dir.file("CUT.PLD"), design_file("VQL57K09", long_line + rest + "Q0 = A * B\r\n"));
  // The order is part of the check: the warning about the cut line comes first, then the error.
  // The two characters taken off long_line are its line end, and the caret with seven tildes spans
  // the eight characters of "LOAD GND".
  const std::string expected =
      "CUT.PLD:5:80: warning: only the first 79 columns of a line are read; \"LOAD GND\" is lost\n" +
      long_line.substr(0, long_line.size() - 2) + "\n" + std::string(79, ' ') + "^" + std::string(7, '~') +
      "\n"
      "CUT.PLD:9:8: error: fewer than 40 pin names in the pin list: the last name taken is followed by an operator "
      "(line 5 holds fewer names than the others)\n"
      "Q0 = A * B\n"
      "       ^\n";
  // Even --lenient cannot turn the short pin list into a warning here, so both commands must fail
  // and no CUT.jed may appear.
  for (const char* command : {"check", "build"}) {
    SCOPED_TRACE(command);
    CommandResult r = zedrax({command, "--lenient", "CUT.PLD"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, expected);
  }
  EXPECT_FALSE(file_exists(dir.file("CUT.jed")));
}

// The design file's lines are streamed: 8 MiB of line ends after a design take
// next to no more memory than the design alone, for every command that reads
// them, and less than 32 MB in all (unless the build's own checks, such as the
// sanitizers', need more than half of that for the design alone).
TEST(ZedraxCheck, MemoryStaysFlatInTheFilesLength) {
  TempDir dir;
  std::string demo = read_file(std::string(ZEDRAX_SOURCE_DIR) + "/examples/DEMO.PLD");
  write_file(dir.file("DEMO.PLD"), demo);
  // 8 << 20 is 8,388,608 bytes of line ends. That is more than the growth allowed below, so a
  // program that held the padding in memory would fail the test.
  write_file(dir.file("PADDED.PLD"), demo + std::string(8 << 20, '\n'));
  // Makes DEMO.jed, which the view command below reads. It is an ASSERT because the loop means
  // nothing without that file.
  ASSERT_EQ(zedrax({"build", "-q", "DEMO.PLD"}, dir.path()).status, 0);
  constexpr long limit_kb = 32 * 1000;
  constexpr long growth_kb = 8 * 1000;
  const std::vector<std::vector<std::string>> commands{
      {"check", "DESIGN"}, {"build", "-o", "OUT.jed", "DESIGN"}, {"view", "DEMO.jed", "--design", "DESIGN"}};
  // Each command is copied because its DESIGN placeholder is replaced in place, first by DEMO.PLD
  // and then by PADDED.PLD. The replacement compares whole arguments, so DEMO.jed is left alone.
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args[0]);
    std::replace(args.begin(), args.end(), std::string("DESIGN"), std::string("DEMO.PLD"));
    CommandResult alone = zedrax(args, dir.path());
    std::replace(args.begin(), args.end(), std::string("DEMO.PLD"), std::string("PADDED.PLD"));
    CommandResult padded = zedrax(args, dir.path());
    EXPECT_EQ(padded.status, 0) << padded.err;
    EXPECT_LT(padded.max_rss_kb - alone.max_rss_kb, growth_kb);
    // The absolute limit is tested only when the plain design stays under 16,000 KB; above that
    // the growth check alone decides.
    if (alone.max_rss_kb < limit_kb / 2) {
      EXPECT_LT(padded.max_rss_kb, limit_kb);
    }
  }
}

// Designs whose fuse map differs from what their text says: an error and no
// file, or, with --lenient, a warning and the fuse map of the interactive
// program; and the warnings for fuse maps as written but rarely meant.

// The fuses of the J file that a session of zedrax40 writes for D.PLD.
std::vector<int> session_fuses(const std::string& dir) {
  // The design must already be in dir under the name D.PLD. The scripted answers name it and the
  // listing file SESSION.LST, which is then read back for its fuses.
  run_binary(ZEDRAX40_BINARY, dir, "D.PLD\nSESSION.LST\nJ\nQ\nN\n");
  return j_file_fuses(read_file(dir + "/SESSION.LST"));
}

struct Departure {
  // More than a label: the test compares it with three fixed names to decide how to alter the pin
  // list, so renaming one of those cases means changing the test too.
  const char* name;
  std::string body;  // after the pin list
  int line;          // where the message stands
  int column;
  // Compared from the very start of standard error, after the position and the severity, so the
  // message must be the first one printed. The rest of it and later messages are not checked.
  std::string message;  // how it begins
};

// Each case compiles in the interactive program, without a message, into a fuse
// map that leaves out or moves something the text says.
const Departure departures[] = {
    {"a misspelled last literal before DESCRIPTION", "Q0 = A * B\r\nQ1 = C * ZZ\r\nDESCRIPTION\r\n", 10, 10,
     "compilation ends here, and the interactive programs say nothing: ZZ is not a pin name, and an error on the "
     "DESCRIPTION line ends the "
     "equations silently"},
    {"a misspelled last literal before FUNCTION TABLE", "Q0 = A\r\nQ1 = C * ZZ\r\nFUNCTION TABLE\r\n", 10, 10,
     "compilation ends here, and the interactive programs say nothing: ZZ is not a pin name, and an error on the "
     "FUNCTION TABLE line"},
    {"a misspelled last literal at the end of the file", "Q0 = A\r\nQ1 = C * ZZ\r\n", 10, 10,
     "compilation ends here, and the interactive programs say nothing: ZZ is not a pin name, and an error on the last "
     "line"},
    {"an equation after the function table", "Q0 = A\r\nFUNCTION TABLE\r\nA Q0\r\nQ1 = B\r\n", 10, 1,
     "the equations end at the FUNCTION TABLE line; 1 further \"=\" mark was never compiled"},
    {"a last line without a line end", "Q0 = A\r\nQ1 = C + D", 10, 1,
     "this last line has no line end and is not read: \"Q1 = C + D\""},
    {"an output written by a second equation", "Q0 = A * B\r\nQ0 = C\r\nDESCRIPTION\r\n", 10, 1,
     "Q0 is already written at line 9: this equation starts again at its first row and overwrites"},
    {"an enable clause on the line before its equation", "IF (A * B)\r\nQ0 = C\r\nDESCRIPTION\r\n", 9, 5,
     "text between equations is passed over and not compiled, though it holds \"*\" and the pin names A and B"},
    {"a literal on a set that a later \"=\" makes combinatorial", "Y0 = Q1 * A\r\nQ0 = C\r\nDESCRIPTION\r\n", 9, 6,
     "pin 18 (Q1) is used as an input here, but a later equation makes its output set combinatorial: the \"=\" of "
     "Q0 at line 10"},
    {"a line of the equations cut at column 79", "Q0 = A" + std::string(73, ' ') + "+ B\r\nDESCRIPTION\r\n", 9, 80,
     "only the first 79 columns of a line are read; \"+ B\" is lost"},
    {"a pin list four names short", "Q0 = A\r\nQ1 = B\r\nDESCRIPTION\r\n", 9, 1,
     "\"Q0\", taken as the name of pin 37, is followed by \"=\": the pin list runs into the equations; it holds "
     "fewer than 40 names, and 3 names after it became pin names"},
    {"a name after the last pin name", "Q0 = A\r\nDESCRIPTION\r\n", 8, 27,
     "\"Y4\" after the 40th pin name is passed over"},
    {"a \")\" that closes no enable clause", "Q0 = A)\r\nQ1 = B\r\nDESCRIPTION\r\n", 9, 7,
     "\")\" closes no enable clause: the compiler skips from it to the next \"=\", on line 10"},
    {"a trailing \"+\" before an equation", "Q0 = A +\r\nY0 = B\r\nDESCRIPTION\r\n", 10, 1,
     "the equation before Y0 ends in \"+\", so Y0, the output of the next equation, is read as its literal: remove "
     "the \"+\" or write what follows it"},
    {"an equation with nothing after its \"=\"", "Q0 =\r\nY0 := B\r\nDESCRIPTION\r\n", 10, 1,
     "the equation before Y0 has nothing after its \"=\", so Y0, the output of the next equation, is read as its "
     "literal: write its terms after the \"=\""},
    {"a name that two pins bear", "Q0 = B\r\nDESCRIPTION\r\n", 9, 6,
     "\"B\" is the name of pins 12 and 13 in the pin list; every use of it means pin 12"},
};

// Every case must fail in both commands without --lenient, and build under it with the same
// message as a warning and the fuses of the interactive session.
TEST(ZedraxStrict, ADepartureIsAnErrorUnlessLenient) {
  for (const Departure& c : departures) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string pins = pins40;
    // Goes in before the final line end. The fourth line is 25 characters long, so after the space
    // Y4 starts at column 27.
    if (std::string(c.name) == "a name after the last pin name") pins.insert(pins.size() - 2, " Y4");
    // Removes 12 characters and leaves 36 names. The pin list then goes on into the equations and
    // takes Q0, A, Q1 and B as pins 37 to 40, which gives the "3 names after it" of the message.
    if (std::string(c.name) == "a pin list four names short") pins.erase(pins.find(" Y0 Y1 Y2 Y3"), 12);
    // Gives pins 12 and 13 the same name B and keeps the length, so no column moves.
    if (std::string(c.name) == "a name that two pins bear") pins.replace(pins.find("A B C D"), 7, "A B B D");
    write_file(dir.file("D.PLD"), design_file("VQL57K09", pins + c.body));
    std::string at = "D.PLD:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
    for (const char* command : {"build", "check"}) {
      SCOPED_TRACE(command);
      CommandResult strict = zedrax({command, "D.PLD"}, dir.path());
      EXPECT_EQ(strict.status, 1);
      EXPECT_EQ(strict.err.find(at + "error: " + c.message), 0u) << strict.err;
      EXPECT_FALSE(file_exists(dir.file("D.jed")));
    }
    CommandResult quiet = zedrax({"build", "-q", "D.PLD"}, dir.path());
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.err.find(at + "error: " + c.message), 0u) << "-q hides no error";
    CommandResult lenient = zedrax({"build", "--lenient", "D.PLD"}, dir.path());
    EXPECT_EQ(lenient.status, 0);
    EXPECT_EQ(lenient.err.find(at + "warning: " + c.message), 0u) << lenient.err;
    StrictJedec file = read_jedec_strictly(read_file(dir.file("D.jed")));
    // Ends the whole test, with the cases still to come, since fuses from an unreadable file
    // cannot be compared.
    ASSERT_EQ(file.problem, "");
    EXPECT_EQ(file.fuses, session_fuses(dir.path()));
    // --werror prevails over --lenient. The separate output name is needed because D.jed already
    // exists from the lenient build.
    EXPECT_EQ(zedrax({"build", "--lenient", "--werror", "-o", "W.jed", "D.PLD"}, dir.path()).status, 1);
    EXPECT_FALSE(file_exists(dir.file("W.jed")));
  }
}

// A body beyond the 350 stored lines, with no heading kept before the cut: the
// equation after it is lost. The interactive program compiles the lines kept.
TEST(ZedraxStrict, AnEquationBeyondTheStoredLinesIsAnErrorUnlessLenient) {
  TempDir dir;
  std::string body = pins40 + "Q0 = A\r\n";
  for (int n = 0; n < 346; ++n) body += "; NOTE\r\n";
  write_file(dir.file("D.PLD"), design_file("VQL57K09", body + "Q1 = B\r\n"));
  CommandResult strict = zedrax({"build", "D.PLD"}, dir.path());
  EXPECT_EQ(strict.status, 1);
  // Searching backwards from position 0 can match only at the start, so this tests how the text
  // begins.
  EXPECT_EQ(strict.err.rfind("D.PLD:355:1: error: ", 0), 0u) << strict.err;
  EXPECT_FALSE(file_exists(dir.file("D.jed")));
  CommandResult lenient = zedrax({"build", "--lenient", "D.PLD"}, dir.path());
  EXPECT_EQ(lenient.status, 0);
  EXPECT_EQ(lenient.err,
            "D.PLD:355:1: warning: this line and every line after it (2 lines) are not read: the stored design text "
            "holds at most 350 lines, and the design's body has 352 (2 too many)\n; NOTE\n^\n");
  StrictJedec file = read_jedec_strictly(read_file(dir.file("D.jed")));
  ASSERT_EQ(file.problem, "");
  EXPECT_EQ(file.fuses, session_fuses(dir.path()));
}

// Text lost after the heading that ends the equations leaves the fuse map as written.
TEST(ZedraxStrict, TextLostAfterTheEquationsIsAWarning) {
  // The unread line is the same kind of loss that is an error in the departures table. Here it
  // follows DESCRIPTION, so the build succeeds without --lenient.
  TempDir dir;
  write_file(dir.file("D.PLD"), design_file("VQL57K09", pins40 + "Q0 = A\r\nDESCRIPTION\r\nLAST WORDS"));
  CommandResult r = zedrax({"build", "D.PLD"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "D.PLD:11:1: warning: this last line has no line end and is not read: \"LAST WORDS\"\nLAST WORDS\n"
            "^~~~~~~~~~\n");
  EXPECT_TRUE(file_exists(dir.file("D.jed")));
}

struct Rare {
  const char* name;
  // It starts at column 10, after the part type and a space. "TRAFFIC LIGHT AT THE " adds 21
  // characters, which puts INTERSECTION at column 31.
  std::string title;  // header line 1 after the part type
  std::string pins;
  std::string body;
  std::string diagnostics;  // all of standard error
  int security;             // the G field of the JEDEC file
};

// ADDRESS15 takes the place of A as pin 11. It has nine characters, one more than the compiler
// compares, so a name differing only in the first, such as XDDRESS15, still matches it.
const std::string address_pins =
    "S0 S1 S2 S3 CLK EN CLR UP LOAD GND\r\n"
    "ADDRESS15 B C D NC NC Q0 Q1 Q2 Q3\r\n"
    "Q4 Q5 Q6 Q7 NC E F G H VCC\r\n"
    "I J K L NC NC Y0 Y1 Y2 Y3\r\n";

// Each builds, with a warning on its line, into the fuse map its text gives.
const Rare rare[] = {
    {"\"SEC\" inside a title word", "TRAFFIC LIGHT AT THE INTERSECTION", pins40, "Q0 = A\r\nDESCRIPTION\r\n",
     "D.PLD:1:31: warning: \"SEC\" inside the word \"INTERSECTION\" blows the security fuse: only SEC, SECURE or "
     "SECURITY in header line 1 is meant to; write the word in lower case or keep its S, E and C apart otherwise\n"
     "VQL57K09 TRAFFIC LIGHT AT THE INTERSECTION\n" +
         std::string(30, ' ') + "^" + std::string(11, '~') +
         "\n"
         "D.PLD:1:31: note: the security fuse is blown: header line 1 holds \"SEC\" (in \"INTERSECTION\")\n"
         "VQL57K09 TRAFFIC LIGHT AT THE INTERSECTION\n" +
         std::string(30, ' ') + "^" + std::string(11, '~') + "\n",
     1},
    {"\"SECURE\" asks for the security fuse", "SECURE DECODER", pins40, "Q0 = A\r\nDESCRIPTION\r\n",
     "D.PLD:1:10: note: the security fuse is blown: header line 1 holds \"SEC\" (in \"SECURE\")\n"
     "VQL57K09 SECURE DECODER\n"
     "         ^~~~~~\n",
     1},
    {"\"sec\" in lower case asks for nothing", "a second try", pins40, "Q0 = A\r\nDESCRIPTION\r\n", "", 0},
    {"a literal that matches a pin by its last 8 characters", "DECODER", address_pins,
     "Q0 = XDDRESS15\r\nDESCRIPTION\r\n",
     "D.PLD:9:6: warning: \"XDDRESS15\" is taken as pin 11 (ADDRESS15): only the last 8 characters of a name count, "
     "and both end in \"DDRESS15\"\n"
     "Q0 = XDDRESS15\n"
     "     ^~~~~~~~~\n",
     0},
    {"an output that matches a pin by its last 8 characters", "DECODER",
     "S0 S1 S2 S3 CLK EN CLR UP LOAD GND\r\nA B C D NC NC SELECT_Q0 Q1 Q2 Q3\r\nQ4 Q5 Q6 Q7 NC E F G H VCC\r\n"
     "I J K L NC NC Y0 Y1 Y2 Y3\r\n",
     "ELECT_Q0 = A\r\nDESCRIPTION\r\n",
     "D.PLD:9:1: warning: \"ELECT_Q0\" is taken as pin 17 (SELECT_Q0): only the last 8 characters of a name count, "
     "and both end in \"ELECT_Q0\"\n"
     "ELECT_Q0 = A\n"
     "^~~~~~~~\n",
     0},
    {"two pin names the compiler cannot tell apart", "DECODER",
     "S0 S1 S2 S3 CLK EN CLR UP LOAD GND\r\nADDRESS15 B C D NC NC Q0 Q1 Q2 Q3\r\nQ4 Q5 Q6 Q7 NC E F G H VCC\r\n"
     "BDDRESS15 J K L NC NC Y0 Y1 Y2 Y3\r\n",
     "Q0 = B\r\nDESCRIPTION\r\n",
     "D.PLD:8:1: warning: the names of pin 11 (ADDRESS15) and pin 31 (BDDRESS15) cannot be told apart: only the last "
     "8 characters of a name count, and both end in \"DDRESS15\"; every use of either means pin 11\n"
     "BDDRESS15 J K L NC NC Y0 Y1 Y2 Y3\n"
     "^~~~~~~~~\n",
     0},
};

TEST(ZedraxStrict, WarningsForFuseMapsRarelyMeant) {
  for (const Rare& c : rare) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("D.PLD"), "VQL57K09 " + c.title + "\r\nSECOND\r\nTHIRD\r\nFOURTH\r\n" + c.pins + c.body);
    CommandResult r = zedrax({"build", "D.PLD"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.diagnostics);
    StrictJedec file = read_jedec_strictly(read_file(dir.file("D.jed")));
    ASSERT_EQ(file.problem, "");
    EXPECT_EQ(file.security, c.security);
    EXPECT_EQ(file.fuses, session_fuses(dir.path()));
    CommandResult quiet = zedrax({"build", "-q", "-o", "Q.jed", "D.PLD"}, dir.path());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    // A note is not a warning. The SECURE title prints only a note, so it must pass --werror and
    // write W.jed, while -q hides notes as well as warnings.
    bool warned = c.diagnostics.find(": warning: ") != std::string::npos;
    EXPECT_EQ(zedrax({"build", "--werror", "-o", "W.jed", "D.PLD"}, dir.path()).status, warned ? 1 : 0);
    EXPECT_EQ(file_exists(dir.file("W.jed")), !warned);
    EXPECT_EQ(zedrax({"check", "--werror", "D.PLD"}, dir.path()).status, warned ? 1 : 0);
  }
}

}  // namespace

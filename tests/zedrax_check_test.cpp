#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/test_support.h"

namespace {

const std::string pins40 =
    "S0 S1 S2 S3 CLK EN CLR UP LOAD GND\r\n"
    "A B C D NC NC Q0 Q1 Q2 Q3\r\n"
    "Q4 Q5 Q6 Q7 NC E F G H VCC\r\n"
    "I J K L NC NC Y0 Y1 Y2 Y3\r\n";

// Three warnings, on file lines 9, 10 and 11.
const std::string faulty = design_file("VQL57K09", pins40 + "Q0 = A * /A\r\nQ0 = B\r\nQ1 = B C\r\n");

const std::string faulty_warnings =
    "BAD.PLD:9: warning: product term 1 of Q0 can never be true: it holds both A and /A\n"
    "    Q0 = A * /A\n"
    "BAD.PLD:10: warning: Q0 is already written at line 9: this equation starts again at its first row and "
    "overwrites the product term written there, while the term count goes on (2 counted for Q0)\n"
    "    Q0 = B\n"
    "BAD.PLD:11: warning: compilation ended here without an error: \"C\" follows an equation but neither continues "
    "it nor begins one, and an error on the last line ends the equations silently; no \"=\" mark follows\n"
    "    Q1 = B C\n";

CommandResult zedrax(const std::vector<std::string>& args, const std::string& dir) {
  return run_command(ZEDRAX_BINARY, args, dir);
}

int entries(const std::string& dir) {
  auto all = std::filesystem::directory_iterator(dir);
  return static_cast<int>(std::distance(begin(all), end(all)));
}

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
  EXPECT_EQ(entries(dir.path()), 1) << "check writes no file";
}

TEST(ZedraxCheck, ExitStatus) {
  TempDir dir;
  write_file(dir.file("BAD.PLD"), faulty);
  write_file(dir.file("ERR.PLD"), design_file("VQL57K09", pins40 + "Q0 = ZZ + A\r\nDESCRIPTION\r\n"));
  write_file(dir.file("DEMO.PLD"), read_file(std::string(ZEDRAX_SOURCE_DIR) + "/examples/DEMO.PLD"));
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"check", "--werror", "BAD.PLD"}, 1},
      {{"check", "--werror", "DEMO.PLD"}, 0},
      {{"check", "BAD.PLD", "ERR.PLD"}, 1},
      {{"check", "MISSING.PLD", "ERR.PLD"}, 2},
      {{"check", "-d", "50", "BAD.PLD"}, 2},
  };
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& arg : c.args) command += arg + " ";
    SCOPED_TRACE(command);
    EXPECT_EQ(zedrax(c.args, dir.path()).status, c.status);
  }
  CommandResult error = zedrax({"check", "ERR.PLD"}, dir.path());
  EXPECT_EQ(error.err, "ERR.PLD:9: error: ZZ is not a pin name\n    Q0 = ZZ + A\n");
  EXPECT_EQ(error.out, "");
}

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
  std::string long_line = "S0 S1 S2 S3 CLK EN CLR UP" + std::string(54, ' ') + "LOAD GND\r\n";
  std::string rest = pins40.substr(pins40.find("\r\n") + 2);
  write_file(dir.file("CUT.PLD"), design_file("VQL57K09", long_line + rest + "Q0 = A * B\r\n"));
  const std::string expected =
      "CUT.PLD:5: warning: only the first 79 columns of a line are read; \"LOAD GND\" is lost\n"
      "    " + long_line.substr(0, long_line.size() - 2) + "\n"
      "CUT.PLD:9: error: fewer than 40 pin names in the pin list: the last name taken is followed by an operator\n"
      "    Q0 = A * B\n";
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
  write_file(dir.file("PADDED.PLD"), demo + std::string(8 << 20, '\n'));
  ASSERT_EQ(zedrax({"build", "-q", "DEMO.PLD"}, dir.path()).status, 0);
  constexpr long limit_kb = 32 * 1000;
  constexpr long growth_kb = 8 * 1000;
  const std::vector<std::vector<std::string>> commands{
      {"check", "DESIGN"}, {"build", "-o", "OUT.jed", "DESIGN"}, {"view", "DEMO.jed", "--design", "DESIGN"}};
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args[0]);
    std::replace(args.begin(), args.end(), std::string("DESIGN"), std::string("DEMO.PLD"));
    CommandResult alone = zedrax(args, dir.path());
    std::replace(args.begin(), args.end(), std::string("DEMO.PLD"), std::string("PADDED.PLD"));
    CommandResult padded = zedrax(args, dir.path());
    EXPECT_EQ(padded.status, 0) << padded.err;
    EXPECT_LT(padded.max_rss_kb - alone.max_rss_kb, growth_kb);
    if (alone.max_rss_kb < limit_kb / 2) {
      EXPECT_LT(padded.max_rss_kb, limit_kb);
    }
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>

#include "support/test_support.h"

// zedrax's command line beyond its subcommands' work: standard input as a file,
// an output whose reader has gone, and the exit statuses its help lists.

namespace {

// A shell command line in `dir`, with the program's path as $Z.
CommandResult shell(const std::string& command, const std::string& dir) {
  return run_command("/bin/sh", {"-c", "Z='" + std::string(ZEDRAX_BINARY) + "'; " + command}, dir);
}

TEST(ZedraxCommandLine, ViewReadsStandardInputForADash) {
  TempDir dir;
  write_file(dir.file("DEMO.PLD"), example("DEMO.PLD"));
  ASSERT_EQ(run_command(ZEDRAX_BINARY, {"build", "DEMO.PLD"}, dir.path()).status, 0);
  CommandResult named = run_command(ZEDRAX_BINARY, {"view", "DEMO.jed"}, dir.path());
  CommandResult piped = shell("\"$Z\" view - < DEMO.jed", dir.path());
  EXPECT_EQ(piped.status, 0) << piped.err;
  ASSERT_EQ(named.out.rfind("File: DEMO.jed (standard JEDEC file)\n", 0), 0u);
  EXPECT_EQ(piped.out, "File: standard input" + named.out.substr(named.out.find(" (")));
  CommandResult empty = shell("\"$Z\" view - < /dev/null", dir.path());
  EXPECT_EQ(empty.status, 2);
}

// The listing of the 84-pin example is larger than a pipe holds, so its writer
// meets the reader's end whatever the timing: the run ends there, quietly.
TEST(ZedraxCommandLine, AnOutputWhoseReaderHasGoneEndsQuietly) {
  TempDir dir;
  write_file(dir.file("DEMO84.PLD"), example("DEMO84.PLD"));
  CommandResult r = shell(
      "{ \"$Z\" build -q DEMO84.PLD -o X.jed --listing - 2>err; echo $? >status; } | :; cat err status", dir.path());
  EXPECT_EQ(r.out, "0\n");
  // The reader took what it wanted; the JEDEC file is written all the same.
  CommandResult built = run_command(ZEDRAX_BINARY, {"build", "DEMO84.PLD", "-o", "Y.jed"}, dir.path());
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(read_file(dir.file("X.jed")), read_file(dir.file("Y.jed")));
}

// A FIFO target whose reader goes away early is a refused write, not the quiet
// end of a closed standard output: the file its reader got is cut short. (The
// listing is larger than a pipe holds, as above.)
TEST(ZedraxCommandLine, AFifoTargetWhoseReaderGoesIsAWriteError) {
  TempDir dir;
  write_file(dir.file("DEMO84.PLD"), example("DEMO84.PLD"));
  // The reader holds the FIFO open before the program starts (opened here for
  // reading and writing, which does not wait for a writer), so that no run
  // finds a FIFO that nothing reads and leaves the reader waiting for ever.
  CommandResult r = shell(
      "mkfifo F.lst && exec 3<>F.lst && { head -c 100 <&3 >/dev/null & } && exec 3<&- && "
      "\"$Z\" build DEMO84.PLD -o X.jed --listing F.lst; echo status $?; wait",
      dir.path());
  EXPECT_NE(r.out.find("status 2\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.err.find("zedrax build: error: cannot write F.lst"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("X.jed")));
}

// A reader of standard output that goes away early is a normal end for every
// subcommand: the same status and messages as when everything was read, and
// the files the run writes are written whole.
TEST(ZedraxCommandLine, AReaderThatGoesEarlyChangesNothingElse) {
  TempDir dir;
  write_file(dir.file("DEMO84.PLD"), example("DEMO84.PLD"));
  write_file(dir.file("COUNT8.PLD"), example("COUNT8.PLD"));
  ASSERT_EQ(zedrax({"build", "DEMO84.PLD", "-o", "D.jed"}, dir.path()).status, 0);
  const std::vector<std::vector<std::string>> runs{
      {"build", "DEMO84.PLD", "-o", "-"},
      {"build", "DEMO84.PLD", "-o", "X.jed", "--listing", "-"},
      {"build", "DEMO84.PLD", "-o", "X.jed", "--equations"},
      {"build", "DEMO84.PLD", "-o", "X.jed", "--svg", "-"},
      {"check", "DEMO84.PLD"},
      {"view", "D.jed"},
      {"view", "D.jed", "--svg", "-"},
      {"convert", "D.jed", "-o", "-"},
      {"sim", "COUNT8.PLD"},
      {"sim", "--fill", "COUNT8.PLD"},
      {"vectors", "COUNT8.PLD"},
      {"--help"},
      {"sim", "--help"},
      {"--version"},
  };
  for (const std::vector<std::string>& args : runs) {
    std::string line;
    for (const std::string& arg : args) line += " " + arg;
    CommandResult whole = zedrax(args, dir.path());
    std::string written = file_exists(dir.file("X.jed")) ? read_file(dir.file("X.jed")) : "";
    std::remove(dir.file("X.jed").c_str());
    for (EarlyReader reader : {EarlyReader::closes_at_once, EarlyReader::reads_a_line}) {
      SCOPED_TRACE(line + (reader == EarlyReader::closes_at_once ? " | true" : " | head -1"));
      CommandResult cut = run_command_for_early_reader(ZEDRAX_BINARY, args, dir.path(), reader);
      EXPECT_EQ(cut.status, whole.status);
      EXPECT_EQ(cut.err, whole.err);
      if (reader == EarlyReader::reads_a_line) {
        EXPECT_EQ(cut.out, whole.out.substr(0, whole.out.find('\n') + 1));
      }
      EXPECT_EQ(file_exists(dir.file("X.jed")) ? read_file(dir.file("X.jed")) : "", written);
      std::remove(dir.file("X.jed").c_str());
    }
  }
}

// Every subcommand's help lists its exit statuses, in its own words.
TEST(ZedraxCommandLine, HelpListsTheExitStatuses) {
  struct Case {
    const char* command;
    const char* done;
    const char* failed;
  } cases[] = {
      {"build", "every design compiled and its files are written", "a design has an error"},
      {"check", "every design compiles to the fuse map its text says", "a design has an error"},
      {"view", "the file was read", "the --design has an error"},
      {"convert", "the standard file is written", "the --design has an error"},
      {"sim", "every level expected matched", "a mismatch"},
      {"vectors", "the function table is written", "the design has an error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    CommandResult r = run_command(ZEDRAX_BINARY, {c.command, "--help"}, dir.path());
    EXPECT_EQ(r.status, 0);
    for (const std::string& line : {std::string("\nExit status:\n"), std::string("\n  0  ") + c.done,
                                    std::string("\n  1  ") + c.failed, std::string("\n  2  a usage error")}) {
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
  }
}

}  // namespace

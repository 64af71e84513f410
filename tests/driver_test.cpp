// Whole sessions: the real programs run through pipes in a temporary working
// directory, their console bytes and files compared byte for byte.
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>

using namespace std::string_literals;

namespace {

// The comparisons are exact, so the mix of line ends matters: both filename prompts open with a
// bare line feed, while the messages end in carriage return and line feed.
const std::string source_prompt = "\nWHAT IS THE SOURCE FILENAME (d:filename.ext) ?: ";
const std::string output_prompt = "\nOUTPUT FILENAME - PRESS <ENTER> FOR NO OUTPUT FILE ?: ";
const std::string menu =
    "\r\nE=ECHO INPUT    O=PINOUT     P=PLOT \r\n"
    "D=DOCUMENT      S=SIMULATE   T=TEST GENERATE\r\n"
    "J=JEDEC FORMAT  C=CATALOG    Q=QUIT\r\n"
    "\nENTER OPERATION CODE: ";
const std::string restart = "RESTART ZEDRAX (Y/N) ?: ";
const std::string disk_error = "\nDISK I/O ERROR - MAYBE WRONG FILENAME ???\r\n";
const std::string console_ended = "\r\nEND OF FILE ON CONSOLE INPUT\r\n";
const std::string design_ended = "\r\nEND OF FILE ON DESIGN FILE\r\n";
const std::string too_many = "TOO MANY CHARACTERS IN INPUT FILE\r\n";
const std::string lf = "\n";  // what the program writes after each line read from a pipe
const std::string page_eject = "\f\r\n";

// One row per program under test. The tests build their expected screens from these fields, so
// wherever the two programs word something differently, the difference has to be a field here and
// not a branch in a test.
struct Program {
  const char* name;
  std::string binary;
  std::string banner;
  std::string design;   // a correct design: header and pin list
  std::string summary;  // its load summary, after its progress dots
  // The part of the summary after the character count. Tests that load another design format the
  // counts themselves and append this, because the two programs write the maximum differently (":
  // 9000" and "=9000").
  std::string summary_tail;
  // The digits of the other program's part type. Put behind "ABC" they give a part type that this
  // program must reject.
  std::string other_part;
  int pin_lines;  // lines and stored characters of its pin list
  int pin_chars;
};

// 40 pins: four lines of ten names, 40 characters stored each. 84 pins: eight
// such lines and "N81 N82 N83 N84" (16 stored).
const Program programs[] = {
    {"zedrax40", ZEDRAX40_BINARY, "\nKORVANE 40 PIN ZEDRAX (tm) VERSION 1.8C\r\nCOPYRIGHT (C) KORVANE\r\n",
     design_file("VQL57K09", numbered_pins(40)),
     "....\r\nVQL DESIGN FILE READ -     4 LINES   160 CHARACTERS (MAXIMUM: 9000)\r\n\r\n",
     " CHARACTERS (MAXIMUM: 9000)\r\n\r\n", "93K41", 4, 160},
    {"zedrax84", ZEDRAX84_BINARY, "\nKORVANE 84 PIN ZEDRAX (tm) VERSION 1.8C\r\nCOPYRIGHT (C) KORVANE\r\n",
     design_file("VQL93K41", numbered_pins(84)),
     ".........\r\nVQL DESIGN FILE READ -     9 LINES   336 CHARACTERS (MAXIMUM=9000)\r\n\r\n",
     " CHARACTERS (MAXIMUM=9000)\r\n\r\n", "57K09", 9, 336},
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter,
// so a failure names the program instead of dumping the bytes of the struct.
void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

// Lists the names directly inside dir, without descending into subdirectories. A set makes the
// comparison independent of the order in which the directory is read.
std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// GoogleTest builds a new fixture for each test and each program, so every test starts with its
// own directory holding just DESIGN.PLD. Files left by one session can affect a later one only
// within the same test.
class Session : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override { write_file(dir.file("DESIGN.PLD"), GetParam().design); }
  std::string run(const std::string& input) { return run_binary(GetParam().binary, dir.path(), input); }
  const Program& p() const { return GetParam(); }
  TempDir dir;
};

// The lower-case "design.pld" must open DESIGN.PLD, and "S" followed by a carriage return must
// count as plain "S".
TEST_P(Session, MenuLettersFoldRestartAnswersDoNot) {
  // "d", "z" (folded to ":"), an empty line, "S", "T": the menu again; "q" quits.
  // "y" and "n" are asked again, "Y" starts a new cycle, an empty answer ends.
  std::string screen = run("design.pld\n\nd\nz\n\nS\r\nT\nq\ny\nn\nY\nMISSING.PLD\n\n");
  std::string expected = p().banner + source_prompt + lf + output_prompt + lf + p().summary;
  // Six letters are read in the first cycle: d, z, the empty line, S, T and q. Each costs one menu
  // and one line feed, and q leads on to the restart question.
  for (int letter = 0; letter < 6; ++letter) expected += menu + lf;
  // Three restart questions: "y" and "n" are both refused, then "Y" is accepted.
  expected += restart + lf + restart + lf + restart + lf;
  // The second cycle begins with the banner again. Its design file is missing, so the output
  // prompt is skipped and the restart question follows the disk error at once; the empty answer
  // ends the run.
  expected += p().banner + source_prompt + lf + disk_error + restart + lf;
  EXPECT_EQ(screen, expected);
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"DESIGN.PLD"});
}

TEST_P(Session, OutputFileReceivesAPageEjectForEveryLetter) {
  std::string screen = run("DESIGN.PLD\nOUT.LST\nD\nQ\nN\n");
  EXPECT_EQ(screen,
            p().banner + source_prompt + lf + output_prompt + lf + p().summary + menu + lf + menu + lf + restart + lf);
  // D and Q write one page eject each. The file is then closed with a 0x1A byte and filled with
  // zeros to a multiple of 128: 3 + 3 + 1 + 121 = 128.
  EXPECT_EQ(read_file(dir.file("OUT.LST")), page_eject + page_eject + "\x1a" + std::string(121, '\0'));
  EXPECT_EQ(read_file(dir.file("DESIGN.PLD")), p().design);
}

// The two cycles name the same output file in different case. The second must replace the first
// and not leave two files side by side on a file system that tells the cases apart.
TEST_P(Session, ASecondCycleReplacesTheOutputFileOfTheFirst) {
  std::string screen = run("DESIGN.PLD\nOUT.LST\nD\nQ\nY\nDESIGN.PLD\nout.lst\nQ\nN\n");
  std::string cycle = p().banner + source_prompt + lf + output_prompt + lf + p().summary;
  EXPECT_EQ(screen, cycle + menu + lf + menu + lf + restart + lf + cycle + menu + lf + restart + lf);
  // The name keeps the case typed last, and the OUT.LST of the first cycle is gone.
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"DESIGN.PLD", "out.lst"}));
  // One page eject, from the Q of the second cycle, with nothing left of the two from the first: 3
  // + 1 + 124 = 128.
  EXPECT_EQ(read_file(dir.file("out.lst")), page_eject + "\x1a" + std::string(124, '\0'));
}

// The screen is the same as in a session with an output file, so the directory listing is what
// proves that no file was made from " OUT.LST".
TEST_P(Session, OutputAnswerBeginningWithABlankNamesNoFile) {
  std::string screen = run("DESIGN.PLD\n OUT.LST\nD\nQ\n\n");
  EXPECT_EQ(screen,
            p().banner + source_prompt + lf + output_prompt + lf + p().summary + menu + lf + menu + lf + restart + lf);
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"DESIGN.PLD"});
}

TEST_P(Session, WrongPartTypeEndsTheRunAndLeavesTheOutputFileEmpty) {
  // Both programs get the 84-pin list, whatever their own pin count, which is why nine dots, 9
  // lines and 336 characters are expected from both.
  const std::string design = design_file("ABC" + p().other_part, numbered_pins(84));
  write_file(dir.file("OTHER.PLD"), design);
  std::string screen = run("OTHER.PLD\nOUT.LST\nQ\nN\n");
  std::string dots(9, '.');
  // The screen stops at the message. The "Q" and "N" still waiting in the input must bring up
  // neither the menu nor the restart question.
  EXPECT_EQ(screen, p().banner + source_prompt + lf + output_prompt + lf + dots +
                        "\r\nVQL DESIGN FILE READ -     9 LINES   336" + p().summary_tail + "\nVQL PART TYPE ABC" +
                        p().other_part + " IS INCORRECT\r\n");
  // The output file is opened before the part type is checked, so it exists. This ending writes no
  // closing 0x1A and no padding to it.
  EXPECT_EQ(read_file(dir.file("OUT.LST")), "");
  EXPECT_TRUE(file_exists(dir.file("OUT.LST")));
}

// Each bad name gets the disk error and the restart question, and nothing in the
// working directory or its parent changes.
TEST_P(Session, BadNamesGiveTheDiskError) {
  // The sessions run one level down. The fixture's DESIGN.PLD then lies in the parent directory,
  // so "../DESIGN.PLD" names a file that does exist and must be refused for its path, not for
  // being missing.
  std::string work = dir.file("work");
  ::mkdir(work.c_str(), 0755);
  ::mkdir((work + "/SUBDIR").c_str(), 0755);
  write_file(work + "/DESIGN.PLD", p().design);
  struct Case {
    const char* name;
    std::string input;
    // False when the design name itself is refused, because the second prompt is then never
    // reached. True when the design is accepted and the output name fails.
    bool output_prompt_shown;
  } cases[] = {
      {"missing design file", "NOPE.PLD\nN\n", false},
      {"design file given by an absolute path", "/etc/passwd\nN\n", false},
      {"design file in the parent directory", "../DESIGN.PLD\nN\n", false},
      {"design file in the parent, backslash", "..\\DESIGN.PLD\nN\n", false},
      {"a directory as design file", "subdir\nN\n", false},
      {"output file naming the design file", "DESIGN.PLD\nDesign.Pld\nN\n", true},
      {"output file naming the design file with a drive", "DESIGN.PLD\nb:design.pld\nN\n", true},
      {"output file in the parent directory", "DESIGN.PLD\n../OUT.LST\nN\n", true},
      {"output file by an absolute path", "DESIGN.PLD\n/tmp/OUT.LST\nN\n", true},
      {"a directory as output file", "DESIGN.PLD\nSUBDIR\nN\n", true},
  };
  const std::set<std::string> work_entries = entries(work);
  const std::set<std::string> parent_entries = entries(dir.path());
  // Something else may already have left this file in /tmp, so the test compares its presence
  // before and after instead of demanding that it be absent.
  const bool stray_before = file_exists("/tmp/OUT.LST");
  for (const Case& c : cases) {
    std::string screen = run_binary(p().binary, work, c.input);
    std::string expected = p().banner + source_prompt + lf;
    if (c.output_prompt_shown) expected += output_prompt + lf;
    EXPECT_EQ(screen, expected + disk_error + restart + lf) << c.name;
    EXPECT_EQ(entries(work), work_entries) << c.name;
    EXPECT_EQ(entries(dir.path()), parent_entries) << c.name;
    // This matters most for the two cases that name the design as the output file, in other letter
    // case or behind a drive letter: opening it for writing would destroy the design.
    EXPECT_EQ(read_file(work + "/DESIGN.PLD"), p().design) << c.name;
  }
  EXPECT_EQ(file_exists("/tmp/OUT.LST"), stray_before);
}

TEST_P(Session, EndOfInputAtEachPrompt) {
  // Stops right after the prompt, with no line feed. That byte appears once a whole line has been
  // read, so the cases add lf for each completed answer and none before the end-of-file message.
  const std::string start = p().banner + source_prompt;
  struct Case {
    const char* name;
    std::string input;
    std::string screen;
    const char* output_file;  // the bytes OUT.LST holds afterwards, or null when it must not exist
    // Full length of the file, with output_file as its beginning. The zeros of the padding cannot
    // be part of a C string, so the test adds them up to this size.
    size_t output_size;
  } cases[] = {
      {"at the design-file prompt", "", start + console_ended, nullptr, 0},
      {"Ctrl-Z in the design-file name", "DESIGN\x1a.PLD\n", start + console_ended, nullptr, 0},
      {"at the output-file prompt", "DESIGN.PLD\n", start + lf + output_prompt + console_ended, nullptr, 0},
      // The output file already holds a page eject: it is closed, padded, before the run ends.
      {"at the menu, with an output file", "DESIGN.PLD\nOUT.LST\nD\n",
       start + lf + output_prompt + lf + p().summary + menu + lf + menu + console_ended, "\f\r\n\x1a", 128},
      {"a menu letter without its line end", "DESIGN.PLD\nOUT.LST\nQ",
       start + lf + output_prompt + lf + p().summary + menu + console_ended, "", 0},
      {"at the restart question", "DESIGN.PLD\n\nQ\n",
       start + lf + output_prompt + lf + p().summary + menu + lf + restart + console_ended, nullptr, 0},
  };
  for (const Case& c : cases) {
    // The cases share one directory. Without this, a file left by an earlier case would fail those
    // that expect none.
    std::filesystem::remove(dir.file("OUT.LST"));
    EXPECT_EQ(run(c.input), c.screen) << c.name;
    if (c.output_file == nullptr) {
      EXPECT_FALSE(file_exists(dir.file("OUT.LST"))) << c.name;
    } else {
      std::string expected = c.output_file;
      expected.resize(c.output_size, '\0');
      EXPECT_EQ(read_file(dir.file("OUT.LST")), expected) << c.name;
    }
  }
}

// The four header lines must all be present. With three, the run ends without a progress dot, a
// summary or a restart question, and the output file opened before the reading stays empty.
TEST_P(Session, DesignFileOfFewerThanFourLines) {
  write_file(dir.file("SHORT.PLD"), "VQL57K09 X\r\nLINE 2\r\nLINE 3\r\n");
  EXPECT_EQ(run("SHORT.PLD\nOUT.LST\n"), p().banner + source_prompt + lf + output_prompt + lf + design_ended);
  EXPECT_EQ(read_file(dir.file("OUT.LST")), "");
  EXPECT_TRUE(file_exists(dir.file("OUT.LST")));
}

TEST_P(Session, BodyOverTheBoundsIsCountedAndFlagged) {
  // The pin list, lines of 80 stored characters, one shorter line that brings
  // the count to exactly 9000, then one line of 80 and one of 2 beyond it.
  std::string body;
  int stored = p().pin_chars;
  int lines = p().pin_lines;
  // A line is stored with one closing blank, so 79 letters count as 80. With 40 pins the loop adds
  // 110 lines (160 + 8800 = 8960) and leaves 40 to fill; with 84 pins it adds 108 (336 + 8640 =
  // 8976) and leaves 24.
  while (9000 - stored > 80) {
    body += std::string(79, 'F') + "\r\n";
    stored += 80;
    ++lines;
  }
  // The closing blank takes one position, hence the - 1. A count of exactly 9000 must still pass
  // without a message.
  body += std::string(static_cast<size_t>(9000 - stored - 1), 'G') + "\r\n";
  body += std::string(79, 'H') + "\r\nX\r\n";
  lines += 3;
  write_file(dir.file("LONG.PLD"), p().design + body);
  char summary[80];
  std::snprintf(summary, sizeof summary, "\r\nVQL DESIGN FILE READ - %5d LINES%6d", lines, 9082);
  // Every line gets its dot, and the two lines past 9000 each get the message after theirs. The
  // count goes on to 9000 + 80 + 2 = 9082, and the session still reaches the menu.
  EXPECT_EQ(run("LONG.PLD\n\nQ\nN\n"), p().banner + source_prompt + lf + output_prompt + lf +
                                           std::string(static_cast<size_t>(lines - 2), '.') + "." + too_many + "." +
                                           too_many + summary + p().summary_tail + menu + lf + restart + lf);

  // 351 lines: the last one is counted, not stored, and there is no message.
  std::string many = p().design;
  // An empty line counts as two characters, the same as a line of one letter. With 40 pins that
  // makes 160 + 2 * 347 = 854.
  for (int n = p().pin_lines; n < 351; ++n) many += "\r\n";
  write_file(dir.file("MANY.PLD"), many);
  std::snprintf(summary, sizeof summary, "\r\nVQL DESIGN FILE READ -   351 LINES%6d",
                p().pin_chars + 2 * (351 - p().pin_lines));
  EXPECT_EQ(run("MANY.PLD\n\nQ\nN\n"), p().banner + source_prompt + lf + output_prompt + lf + std::string(351, '.') +
                                           summary + p().summary_tail + menu + lf + restart + lf);
}

TEST_P(Session, LargeFileWithoutAnyLineEndKeepsMemoryBounded) {
  // Peak memory with a 1 KB file and with a 48 MB one, both without a line end:
  // reading the large one must not hold it.
  const size_t size = 48u << 20;
  write_file(dir.file("SMALL.PLD"), std::string(1024, 'A'));
  write_file(dir.file("HUGE.PLD"), std::string(size, 'A'));
  ProcessResult small = run_process(p().binary, dir.path(), "SMALL.PLD\nOUT.LST\n");
  ProcessResult huge = run_process(p().binary, dir.path(), "HUGE.PLD\nOUT.LST\n");
  for (const ProcessResult& result : {small, huge}) {
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0);
    EXPECT_EQ(result.output, p().banner + source_prompt + lf + output_prompt + lf + design_ended);
  }
  // The small run stands for the memory the program needs anyway. The large one may exceed it by
  // 49152 / 8 = 6144 KB, an eighth of its file, which a program holding the whole file would pass.
  EXPECT_LT(huge.max_rss_kb, small.max_rss_kb + static_cast<long>(size / 1024 / 8)) << "peak memory in KB";
  EXPECT_EQ(read_file(dir.file("OUT.LST")), "");
  EXPECT_TRUE(file_exists(dir.file("OUT.LST")));
}

// Writing to a pipe without a reader raises SIGPIPE, which kills a process by default. WIFEXITED
// would then be false, so this demands that the program ends by itself.
TEST_P(Session, ConsoleThatGoesAwayEndsTheRunWithStatusZero) {
  int status = run_binary_into_closed_pipe(p().binary, dir.path(), "DESIGN.PLD\nOUT.LST\nD\nQ\nN\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_P(Session, TerminalEchoEndsTheAnswerLineSoNoLineFeedIsAdded) {
  std::optional<std::string> screen = run_binary_on_terminal(p().binary, dir.path(), "NOPE.PLD\nN\n");
  if (!screen) GTEST_SKIP() << "no pseudo-terminal available";
  // The same answers through a pipe would give a line feed after each prompt. Here neither may
  // appear.
  EXPECT_EQ(*screen, p().banner + source_prompt + disk_error + restart);
}

INSTANTIATE_TEST_SUITE_P(Programs, Session, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program>& tested) {
                           // Becomes the suffix of the test name. GoogleTest requires these
                           // suffixes to be unique and made of letters, digits or underscores,
                           // which a new entry in programs must respect.
                           return std::string(tested.param.name);
                         });

// The README's main job: the bundled example answered by its script, run in a copy.
TEST(BundledExample, RunsToTheRestartQuestion) {
  TempDir dir;
  const std::string examples = std::string(ZEDRAX_SOURCE_DIR) + "/examples/";
  const std::string design = read_file(examples + "DEMO.PLD");
  ASSERT_FALSE(design.empty());
  write_file(dir.file("DEMO.PLD"), design);
  std::string screen = run_binary(ZEDRAX40_BINARY, dir.path(), read_file(examples + "demo.answers"));
  // Guards the substr below: on a shorter screen the unsigned subtraction would wrap around and
  // substr would throw.
  ASSERT_GE(screen.size(), restart.size() + 1);
  EXPECT_EQ(screen.substr(screen.size() - restart.size() - 1), restart + lf);
  std::string listing = read_file(dir.file("DEMO.LST"));
  EXPECT_EQ(listing.substr(0, 3), page_eject);
  EXPECT_EQ(listing.size() % 128, 0u);
  EXPECT_EQ(read_file(dir.file("DEMO.PLD")), design);
}

// In-process: the state that a new cycle must not inherit.
TEST(SessionState, ANewCycleKeepsNoMarkOfTheLastDesign) {
  TempDir dir;
  write_file(dir.file("SEC.PLD"), "VQL57K09 SECURED\r\n2\r\n3\r\n4\r\n" + numbered_pins(40));
  write_file(dir.file("PLAIN.PLD"), design_file("VQL57K09", numbered_pins(40)));
  auto run = std::make_unique<RunState>();
  // Neither design has equations, so these marks are set by hand to stand for what an earlier
  // design could leave behind. The same RunState then goes through both cycles.
  run->tables.feedback_used[17] = true;
  run->tables.feedback_blocked[18] = true;
  mark_registered(run->fuses, 1);
  set_bypass(run->fuses, 2, true);
  run_session(zedrax40_profile(), dir.path(), "SEC.PLD\n\nQ\nY\nPLAIN.PLD\n\nQ\nN\n", *run);
  EXPECT_FALSE(run->header.security_requested);
  EXPECT_FALSE(run->tables.feedback_used[17]);
  EXPECT_FALSE(run->tables.feedback_blocked[18]);
  EXPECT_FALSE(output_set(run->fuses, 1).registered);
  EXPECT_FALSE(output_set(run->fuses, 2).bypass);
  // Both designs have a pin list of four lines, so text carried over from the first would show up
  // here as 8.
  EXPECT_EQ(run->text.line_count, 4);
}

}  // namespace

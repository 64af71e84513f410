// The example designs under examples/: each goes through a whole session of its
// program, compiles without a message, and its echo, pinout, fuse plot and
// programming file come out byte for byte as examples/expected/NAME holds them,
// written by tests/golden/make_expected.py, which compiles the designs itself.

#include <gtest/gtest.h>

#include <string>

#include "golden/golden_case.h"
#include "support/test_support.h"

namespace {

struct Example {
  const char* name;
  bool forty;
};

const Example examples[] = {
    {"DECODE", true}, {"COUNT8", true}, {"TRAFFIC", true}, {"REG16", false}, {"INTCTL", false},
};

std::string example_path(const std::string& file) { return std::string(ZEDRAX_SOURCE_DIR) + "/examples/" + file; }

std::string expected(const Example& e, const std::string& file) {
  std::string bytes = read_file(example_path("expected/" + std::string(e.name) + "/" + file));
  EXPECT_FALSE(bytes.empty()) << e.name << ": missing " << file;
  return bytes;
}

// The console from the end of the load summary to the first menu: one progress
// dot per equation, and nothing else when the design compiles without a message.
std::string compile_console(const std::string& console) {
  const std::string summary_end = "9000)\r\n\r\n";
  size_t from = console.find(summary_end);
  size_t menu = console.find("\r\nE=ECHO INPUT");
  if (from == std::string::npos || menu == std::string::npos || menu < from) return "<no menu after the summary>";
  from += summary_end.size();
  return console.substr(from, menu - from);
}

TEST(Examples, SessionWritesEveryReportAsExpected) {
  for (const Example& e : examples) {
    TempDir dir;
    std::string design = std::string(e.name) + ".PLD";
    write_file(dir.file(design), read_file(example_path(design)));
    std::string console = run_binary(e.forty ? ZEDRAX40_BINARY : ZEDRAX84_BINARY, dir.path(),
                                     design + "\nREPORT.LST\nE\nO\nP\nJ\nQ\nN\n");

    std::string compiled = compile_console(console);
    EXPECT_FALSE(compiled.empty()) << e.name;
    EXPECT_EQ(compiled.find_first_not_of('.'), std::string::npos) << e.name << " printed:\n" << compiled;

    const std::string eject = "\f\r\n";
    std::string want = expected(e, "echo.out") + eject + expected(e, "pinout.out") + eject + expected(e, "plot.out") +
                       eject + expected(e, "jedec.out");
    EXPECT_EQ(read_file(dir.file("REPORT.LST")), session_file(want)) << e.name;
  }
}

// The line of `text` numbered `line` (from 1).
std::string line_of(const std::string& text, int line) {
  size_t at = 0;
  for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
  return text.substr(at, text.find_first_of("\r\n", at) - at);
}

// zedrax build and zedrax check take each example without a warning: no error and
// no warning of anything the programs pass over; only the one example that asks
// for the security fuse gets the note that it is blown, and the 84-pin examples
// with combinatorial sets the warning that no programmer receives those (the sets
// and the first "=" equation found by hand). (That the standard file is the
// expected one is checked with the other build tests.)
TEST(Examples, BuildAndCheckWarnOfNothing) {
  for (const Example& e : examples) {
    TempDir dir;
    std::string design = std::string(e.name) + ".PLD";
    std::string text = read_file(example_path(design));
    write_file(dir.file(design), text);
    std::string note;
    if (std::string(e.name) == "INTCTL") {
      // "SECURITY" stands in columns 50 to 57 of the title line.
      note = design + ":1:50: note: the security fuse is blown: header line 1 holds \"SEC\" (in \"SECURITY\")\n" +
             text.substr(0, text.find_first_of("\r\n")) + "\n" + std::string(49, ' ') + "^~~~~~~~" + "\n";
    }
    std::string bypass;
    auto warn_bypass = [&](int line, const std::string& sets, int name_length) {
      bypass = design + ":" + std::to_string(line) + ":1: warning: " + sets +
               " combinatorial (\"=\" here), but the JEDEC file's fuse list holds no bypass fuses: a part programmed "
               "from it keeps " +
               (sets.back() == 's' ? "that set" : "those sets") +
               " registered (the file names the kinds in a note, which programmers do not read)\n" +
               line_of(text, line) + "\n^" + std::string(static_cast<size_t>(name_length - 1), '~') + "\n";
    };
    if (std::string(e.name) == "REG16") warn_bypass(59, "set 3 (pins 56-63) is", 4);
    if (std::string(e.name) == "INTCTL") warn_bypass(63, "set 2 (pins 22-29) and set 4 (pins 64-71) are", 3);
    CommandResult built = run_command(ZEDRAX_BINARY, {"build", design}, dir.path());
    EXPECT_EQ(built.status, 0) << e.name;
    EXPECT_EQ(built.out + built.err, note + bypass) << e.name;
    CommandResult checked = run_command(ZEDRAX_BINARY, {"check", "--werror", design}, dir.path());
    EXPECT_EQ(checked.status, bypass.empty() ? 0 : 1) << e.name;
    EXPECT_EQ(checked.err.substr(0, note.size()), note) << e.name;
    // Beyond them, check only notes what the enable clauses do; --werror labels the warning that stops it an error.
    size_t errors = 0;
    for (size_t at = checked.err.find(": error: "); at != std::string::npos;
         at = checked.err.find(": error: ", at + 1)) {
      ++errors;
    }
    EXPECT_EQ(errors, bypass.empty() ? 0u : 1u) << checked.err;
    EXPECT_EQ(checked.err.find(": warning: "), std::string::npos) << checked.err;
    if (!bypass.empty()) {
      EXPECT_NE(checked.err.find(": error: set "), std::string::npos) << checked.err;
    }
  }
}

}  // namespace

namespace {

// make sim runs every example's table, and a mismatch in one stops it.
TEST(Examples, MakeSimRunsEveryTable) {
  TempDir dir;
  std::filesystem::copy(std::string(ZEDRAX_SOURCE_DIR) + "/examples", dir.path(),
                        std::filesystem::copy_options::recursive);
  const std::vector<std::string> args{"-s", "sim", std::string("ZEDRAX=") + ZEDRAX_BINARY};
  CommandResult passed = run_command("/usr/bin/make", args, dir.path());
  EXPECT_EQ(passed.status, 0) << passed.out << passed.err;
  for (const std::string& design : example_designs())
    EXPECT_NE(passed.out.find(" sim -q " + design + "\n"), std::string::npos) << design;
  // DEMO's clear vector expects ZERO high; expecting it low fails.
  std::string demo = read_file(dir.file("DEMO.PLD"));
  size_t clear = demo.find("C   1   0  0 1 0 L  L  L  L  H");
  ASSERT_NE(clear, std::string::npos);
  demo.replace(clear, 30, "C   1   0  0 1 0 L  L  L  L  L");
  write_file(dir.file("DEMO.PLD"), demo);
  CommandResult failed = run_command("/usr/bin/make", args, dir.path());
  EXPECT_NE(failed.status, 0);
  EXPECT_NE(failed.err.find("DEMO.PLD:39: error: vector 2: ZERO is H, expected L"), std::string::npos) << failed.err;
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace {

// The text after the first `lines` lines.
std::string after_lines(const std::string& text, int lines) {
  // Each pass moves the offset just past the next newline: for "a\nb\nc" and 1 line the result is
  // "b\nc", and for 0 lines the whole text.
  size_t at = 0;
  for (int i = 0; i < lines && at != std::string::npos; ++i) at = text.find('\n', at) + 1;
  return text.substr(at);
}

// For every example: the view of its standard file and of the programs' J file
// (the listing of a J answer) is the same, with its names or without; what
// build --equations prints is that view; the pictures of build and view agree.
TEST(ZedraxView, StandardFileAndJFileShowTheSameEquations) {
  std::vector<std::string> designs = example_designs();
  ASSERT_FALSE(designs.empty());
  for (const std::string& design : designs) {
    SCOPED_TRACE(design);
    TempDir dir;
    write_file(dir.file(design), example(design));
    CommandResult built = zedrax(
        {"build", design, "-o", "std.jed", "--listing", "j.lst", "--reports", "J", "--equations", "--svg", "built.svg"},
        dir.path());
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.out.rfind("Design: " + design + "\n", 0), 0u) << built.out;
    for (bool named : {false, true}) {
      std::vector<std::string> extra;
      if (named) extra = {"--design", design};
      std::vector<std::string> on_std{"view", "std.jed"}, on_j{"view", "j.lst"};
      on_std.insert(on_std.end(), extra.begin(), extra.end());
      on_j.insert(on_j.end(), extra.begin(), extra.end());
      CommandResult standard = zedrax(on_std, dir.path());
      CommandResult program = zedrax(on_j, dir.path());
      ASSERT_EQ(standard.status, 0) << standard.err;
      ASSERT_EQ(program.status, 0) << program.err;
      EXPECT_EQ(standard.err, "");
      EXPECT_EQ(program.err, "");
      EXPECT_EQ(standard.out.rfind("File: std.jed (standard JEDEC file)\n", 0), 0u) << standard.out;
      EXPECT_EQ(program.out.rfind("File: j.lst (the programs' J file)\n", 0), 0u) << program.out;
      EXPECT_NE(standard.out.find("\nEquations:\n"), std::string::npos);
      // The 84-pin J file does not say the output sets' kinds; the standard file says them in a note, and
      // reads as the J file without it.
      bool big = example(design).compare(3, 5, "93K41") == 0;
      write_file(dir.file("bare.jed"), without_kinds_note(read_file(dir.file("std.jed"))));
      std::vector<std::string> on_bare{"view", big ? "bare.jed" : "std.jed"};
      on_bare.insert(on_bare.end(), extra.begin(), extra.end());
      EXPECT_EQ(after_lines(zedrax(on_bare, dir.path()).out, 1), after_lines(program.out, 1));
      EXPECT_EQ(standard.out.find("Output sets: the file holds no bypass fuses"), std::string::npos);
      if (named) {
        EXPECT_EQ(after_lines(standard.out, 2), after_lines(built.out, 1));
      }
    }
    ASSERT_EQ(zedrax({"view", "std.jed", "--design", design, "--svg", "viewed.svg"}, dir.path()).status, 0);
    EXPECT_EQ(read_file(dir.file("viewed.svg")), read_file(dir.file("built.svg")));
    CommandResult to_stdout = zedrax({"view", "j.lst", "--design", design, "--svg", "-"}, dir.path());
    EXPECT_EQ(to_stdout.status, 0);
    bool big = example(design).compare(3, 5, "93K41") == 0;
    if (big) {
      ASSERT_EQ(zedrax({"view", "bare.jed", "--design", design, "--svg", "viewed.svg"}, dir.path()).status, 0);
    }
    EXPECT_EQ(to_stdout.out, read_file(dir.file(big ? "viewed.svg" : "built.svg")));
  }
}

// Files that do not read, designs that do not fit, options that collide: the
// status and the message; a design with an error is status 1.
TEST(ZedraxView, ErrorsAndWarnings) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // a part of standard error
  } cases[] = {
      {{"view"}, 2, "FILE is required"},
      {{"view", "MISSING.jed"}, 2, "zedrax view: error: cannot read MISSING.jed: No such file or directory\n"},
      {{"view", "DEMO.PLD"}, 2, "DEMO.PLD: error: no JEDEC transmission found"},
      {{"view", "HUGE.jed"}, 2, "zedrax view: error: cannot read HUGE.jed: it is larger than 16777216 bytes\n"},
      {{"view", "DEMO.jed", "-d", "84"},
       2,
       "DEMO.jed:6: error: QF8466 is the fuse count of the 40-pin device, not of the 84-pin device\n"},
      {{"view", "DEMO.jed", "-d", "50"}, 2, "--device: takes 40 or 84, not '50'"},
      {{"view", "DEMO.jed", "--design", "D84.PLD"},
       2,
       "zedrax view: error: D84.PLD is a design for the 84-pin device, DEMO.jed a file for the 40-pin device\n"},
      {{"view", "DEMO.jed", "--design", "BAD.PLD"}, 1, "BAD.PLD:"},
      {{"view", "DEMO.jed", "--svg", "DEMO.jed"}, 2, "refusing to overwrite DEMO.jed with the picture"},
      {{"view", "DEMO.jed", "--svg", "nowhere/x.svg"}, 2, "cannot write nowhere/x.svg: No such file or directory"},
      {{"view", "DEMO.jed", "--design", "OTHER.PLD"},
       0,
       "zedrax view: warning: OTHER.PLD compiles to other fuses than DEMO.jed holds: its pin names may not fit the "
       "file\n"},
      {{"build", "DEMO.PLD", "--equations", "-o", "-"},
       2,
       "only one of -o -, --listing -, --svg -, --verilog - and --equations can use standard output"},
      {{"build", "DEMO.PLD", "OTHER.PLD", "--svg", "x.svg"}, 2, "--svg takes a single design"},
  };
  TempDir dir;
  write_file(dir.file("DEMO.PLD"), example("DEMO.PLD"));
  ASSERT_EQ(zedrax({"build", "DEMO.PLD"}, dir.path()).status, 0);
  std::string other = example("DEMO.PLD");
  other.replace(other.find("ZERO = /Q0"), 10, "ZERO =  Q0");
  write_file(dir.file("OTHER.PLD"), other);
  write_file(dir.file("BAD.PLD"), "VQL57K09\r\n2\r\n3\r\n");
  write_file(dir.file("D84.PLD"), example("DEMO84.PLD"));
  write_file(dir.file("HUGE.jed"), std::string(17 << 20, 'x'));
  std::string jed = read_file(dir.file("DEMO.jed"));
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    CommandResult r = zedrax(c.args, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir.file("DEMO.jed")), jed);
  }
  EXPECT_FALSE(file_exists(dir.file("x.svg")));
}

// What goes to standard output is the product of view, check and build -o -:
// a standard output that takes nothing (a full disk, or closed) fails the run.
TEST(ZedraxView, StandardOutputThatTakesNothing) {
  TempDir dir;
  write_file(dir.file("DEMO.PLD"), example("DEMO.PLD"));
  ASSERT_EQ(zedrax({"build", "DEMO.PLD"}, dir.path()).status, 0);
  // Writes to /dev/full fail with "no space left on device", while >&- starts the program with
  // descriptor 1 closed.
  for (const char* redirect : {" > /dev/full", " >&-"}) {
    for (const char* command : {"view DEMO.jed", "check DEMO.PLD", "build -o - DEMO.PLD", "--help"}) {
      std::string line = std::string(ZEDRAX_BINARY) + " " + command + redirect;
      SCOPED_TRACE(line);
      // The redirections are shell syntax, so the line goes through sh, which passes on the exit
      // status of the command.
      CommandResult r = run_command("/bin/sh", {"-c", line}, dir.path());
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("cannot write to standard output\n"), std::string::npos) << r.err;
    }
  }
}

TEST(ZedraxView, Help) {
  TempDir dir;
  CommandResult help = zedrax({"view", "--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"FILE", "--design", "-d,--device", "--svg"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  CommandResult build_help = zedrax({"build", "--help"}, dir.path());
  for (const char* option : {"--equations", "--svg"})
    EXPECT_NE(build_help.out.find(option), std::string::npos) << option;
}

}  // namespace

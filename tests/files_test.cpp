/*
 * Checks how a name typed at a prompt is cut down to a usable file name, and how design and output
 * files are found, created, replaced and closed under such names. The table test calls the parser
 * directly. The fixture tests go through helpers that pad the name and return the status, 0 for
 * success and 1 for refusal. They share one Streams object and run inside a temporary directory,
 * so typed names and dir.file() paths mean the same entries.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <tuple>

#include "session/files.h"

namespace {

// A name as typed at a prompt: 20 characters, blank-filled.
struct Typed {
  explicit Typed(const std::string& text) {
    // Padding before cutting gives exactly 20 characters for any length: "C:" gains 18 blanks, the
    // 26-letter alphabet loses its last six. No NUL follows them.
    std::string filled = (text + std::string(20, ' ')).substr(0, 20);
    std::copy(filled.begin(), filled.end(), chars);
  }
  char chars[20];
};

std::string parsed(const std::string& typed) {
  FileName name = parse_file_name(Typed(typed).chars);
  return std::string(name.text, static_cast<size_t>(name.length));
}

TEST(Files, NameParsing) {
  // The base name is cut to 8 characters and the extension to 3, and a character not allowed in
  // names ends the name. The first eight punctuation marks already fill a base, so "X.!(}" is the
  // row that shows '!', '(' and '}' to be allowed. The literal with \x80 is split because a
  // following B would be read as another hex digit.
  struct Case {
    std::string typed, name;
  } cases[] = {
      {"DESIGN.PLD", "DESIGN.PLD"},
      {"design.pld", "design.pld"},  // case kept; matching ignores it
      {"A:DESIGN.PLD", "DESIGN.PLD"},
      {"c:x", "x"},
      {"LONGERNAME.TEXT", "LONGERNA.TEX"},
      {"FOO.", "FOO"},
      {"FOO.BAR.BAZ", "FOO.BAR"},
      {"FOO BAR", "FOO"},
      {"FOO/BAR", "FOO"},
      {"AB*CD", "AB"},
      {"A.+B", "A"},
      {"AB\tC", "AB"},
      {"A\x80"
       "B",
       "A"},
      {"$%'-_@~`!(){}^#&", "$%'-_@~`"},
      {"X.!(}", "X.!(}"},
      {"1:X", "1"},  // a drive is a letter
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGH"},
      // Unusable: no base name, so nothing outside the working directory can be named.
      {"", ""},
      {"C:", ""},
      {"C::X", ""},
      {"/etc/x", ""},
      {"..\\x", ""},
      {"../x", ""},
      {".PLD", ""},
      {" DESIGN.PLD", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.typed), c.name) << '"' << c.typed << '"';
}

class FilesInDirectory : public ::testing::Test {
 protected:
  // The first line of the open design file, trailing blanks removed.
  std::string first_line() {
    char line[80];
    EXPECT_EQ(read_design_line(*streams, line, 80), LineRead::line);
    std::string text(line, 80);
    // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
    // erased and the result is empty.
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  int open_design(const std::string& name) {
    // Lets one test open several files in turn. The status is ignored because closing fails when
    // nothing is open yet.
    close_file(streams->design_file);
    return open_design_file(*streams, Typed(name).chars);
  }
  int create_output(const std::string& name) {
    close_file(streams->output_file);
    return create_output_file(*streams, Typed(name).chars);
  }
  void TearDown() override {
    close_file(streams->design_file);
    close_file(streams->output_file);
  }

  // The order matters: the working directory is set from dir, so dir must be built first and is
  // destroyed last.
  TempDir dir;
  WorkingDirectory here{dir.path()};
  std::unique_ptr<Streams> streams = [] {
    auto s = std::make_unique<Streams>();
    setup_streams(*s, -1, -1);
    return s;
  }();
};

TEST_F(FilesInDirectory, DesignFileIsFoundWithoutRegardToCase) {
  write_file(dir.file("ABC"), "upper\n");
  write_file(dir.file("Abc"), "mixed\n");
  write_file(dir.file("abc"), "lower\n");
  write_file(dir.file("LONGERNA.TEX"), "cut\n");
  ASSERT_EQ(open_design("abc"), 0);
  EXPECT_EQ(first_line(), "lower");  // the exact spelling wins
  // No entry is spelled aBC, so all three match equally; 'B' (0x42) sorts before 'b' (0x62), which
  // puts ABC ahead of Abc and abc.
  ASSERT_EQ(open_design("aBC"), 0);
  EXPECT_EQ(first_line(), "upper");  // else the first in byte order
  ASSERT_EQ(open_design("b:LongerName.Text"), 0);
  EXPECT_EQ(first_line(), "cut");
}

TEST_F(FilesInDirectory, DesignFileMustBeAnExistingRegularFile) {
  ::mkdir(dir.file("SUB").c_str(), 0755);
  ::mkfifo(dir.file("PIPE").c_str(), 0644);  // opening it must not wait for a writer
  // X exists here so that "../X" would succeed if its leading part were merely dropped.
  write_file(dir.file("X"), "x\n");
  EXPECT_EQ(open_design("MISSING.PLD"), 1);
  EXPECT_EQ(open_design("SUB"), 1);
  EXPECT_EQ(open_design("PIPE"), 1);
  EXPECT_EQ(open_design("SUB/X"), 1);  // the name is SUB, a directory
  EXPECT_EQ(open_design("../X"), 1);
  EXPECT_FALSE(streams->design_file.open);
}

TEST_F(FilesInDirectory, OutputFileReplacesAMatchAndIsNamedAsTyped) {
  write_file(dir.file("out.lst"), "old contents");
  ASSERT_EQ(create_output("OUT.LST"), 0);
  EXPECT_FALSE(file_exists(dir.file("out.lst")));
  ASSERT_TRUE(file_exists(dir.file("OUT.LST")));
  EXPECT_EQ(close_file(streams->output_file), 0);
  EXPECT_EQ(read_file(dir.file("OUT.LST")), "");

  ASSERT_EQ(create_output("report.listing"), 0);
  EXPECT_TRUE(file_exists(dir.file("report.lis")));
}

TEST_F(FilesInDirectory, OutputFileModeIsOrdinaryLessTheUmask) {
  for (mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}}) {
    // The umask belongs to the whole process, so it is put back before an assertion can leave the
    // test. With 022 the expected mode is 0666 & ~022 = 0644.
    mode_t previous = ::umask(mask);
    int status = create_output("MODE.LST");
    ::umask(previous);
    ASSERT_EQ(status, 0);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("MODE.LST").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
  }
}

TEST_F(FilesInDirectory, OutputFileNeverReplacesTheDesignFileOrADirectory) {
  const std::string design = "VQL57K09\r\nkeep me\r\n";
  write_file(dir.file("Design.Pld"), design);
  // Both links reach the design file under names unlike its own, so comparing names would not be
  // enough to refuse them.
  ASSERT_EQ(::link(dir.file("Design.Pld").c_str(), dir.file("HARD.LNK").c_str()), 0);
  ASSERT_EQ(::symlink("Design.Pld", dir.file("SOFT.LNK").c_str()), 0);
  ::mkdir(dir.file("SUB").c_str(), 0755);
  ASSERT_EQ(::symlink("SUB", dir.file("DIR.LNK").c_str()), 0);
  ASSERT_EQ(open_design("design.pld"), 0);
  for (const char* name : {"DESIGN.PLD", "design.pld", "A:Design.Pld", "HARD.LNK", "SOFT.LNK", "SUB", "DIR.LNK"}) {
    EXPECT_EQ(create_output(name), 1) << name;
  }
  EXPECT_FALSE(streams->output_file.open);
  EXPECT_EQ(read_file(dir.file("Design.Pld")), design);
  EXPECT_EQ(read_file(dir.file("HARD.LNK")), design);
  EXPECT_EQ(read_file(dir.file("SOFT.LNK")), design);
  struct stat st;
  EXPECT_TRUE(::stat(dir.file("SUB").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  EXPECT_EQ(first_line(), "VQL57K09");  // the design file is still open for reading
}

TEST_F(FilesInDirectory, ARefusedDeleteFailsTheCreateAndWritesNothing) {
  // In a directory where entries cannot be deleted, whatever stands under the
  // name stays as it is and receives nothing: a link to a writable file, a FIFO
  // with no reader, an ordinary file.
  write_file(dir.file("TARGET"), "");
  ::chmod(dir.file("TARGET").c_str(), 0666);
  ASSERT_EQ(::symlink("TARGET", dir.file("LINK.LST").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("PIPE.LST").c_str(), 0666), 0);
  ::chmod(dir.file("PIPE.LST").c_str(), 0666);
  write_file(dir.file("OLD.LST"), "old");
  ::chmod(dir.file("OLD.LST").c_str(), 0666);
  ::chmod(dir.path().c_str(), 0555);
  // Root ignores directory permissions, so the creates must run without privileges. The failures
  // are counted inside and checked after the directory is writable again.
  std::optional<int> failures = run_unprivileged([this] {
    int failed = 0;
    for (const char* name : {"LINK.LST", "PIPE.LST", "OLD.LST"}) {
      if (create_output(name) != 1 || streams->output_file.open) ++failed;
    }
    return failed;
  });
  ::chmod(dir.path().c_str(), 0700);
  if (!failures) GTEST_SKIP() << "no unprivileged process can be had here, so no delete can be refused";
  EXPECT_EQ(*failures, 0);
  EXPECT_EQ(read_file(dir.file("TARGET")), "");
  EXPECT_EQ(read_file(dir.file("OLD.LST")), "old");
  struct stat st;
  // lstat looks at the link itself, where stat would follow it to TARGET.
  EXPECT_TRUE(::lstat(dir.file("LINK.LST").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
  EXPECT_TRUE(::lstat(dir.file("PIPE.LST").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

TEST_F(FilesInDirectory, ALinkPlantedDuringTheCreateIsNeverWrittenThrough) {
  write_file(dir.file("TARGET"), "");
  std::atomic<bool> done{false};
  std::thread planter([&] {
    // Most plants fail, the name being there already; the loop plants again.
    while (!done) std::ignore = ::symlink("TARGET", dir.file("OUT.LST").c_str());
  });
  int created = 0;
  for (int i = 0; i < 400; ++i) {
    // A create may lose the race against the planter; that is allowed, as long as some succeed.
    if (create_output("OUT.LST") != 0) continue;
    ++created;
    // The text makes a followed link visible, since TARGET would no longer be empty.
    Out(streams->output_file).text(" REPORT").end();
    close_file(streams->output_file);
  }
  // Must come before the join, or the planter would loop forever.
  done = true;
  planter.join();
  EXPECT_EQ(read_file(dir.file("TARGET")), "");
  // Without one successful create, the empty TARGET would prove nothing.
  EXPECT_GT(created, 0);
}

TEST_F(FilesInDirectory, UnusableNamesCreateNothing) {
  for (const char* name : {"", "/zedrax-escape", "..\\ESCAPE", "../ESCAPE", "C:"}) {
    EXPECT_EQ(create_output(name), 1) << name;
  }
  EXPECT_FALSE(file_exists("/zedrax-escape"));
  EXPECT_FALSE(file_exists(dir.path() + "/../ESCAPE"));
}

TEST_F(FilesInDirectory, ClosingAStreamThatIsNotOpenFails) {
  EXPECT_EQ(close_file(streams->design_file), 1);
  EXPECT_EQ(close_file(streams->output_file), 1);
}

}  // namespace

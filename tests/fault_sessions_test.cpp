// Whole sessions of the real programs under faults: an output name under which
// something stands that cannot be deleted, a link planted during the create,
// a console that goes away, refused writes and closes of the output file, and
// the end of standard input at every prompt.
#include <gtest/gtest.h>

#include "support/design_lines.h"
#include "support/test_support.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <tuple>
#include <vector>

namespace {

const std::string source_prompt = "WHAT IS THE SOURCE FILENAME (d:filename.ext) ?: ";
const std::string output_prompt = "OUTPUT FILENAME - PRESS <ENTER> FOR NO OUTPUT FILE ?: ";
const std::string menu_prompt = "ENTER OPERATION CODE: ";
const std::string restart = "RESTART ZEDRAX (Y/N) ?: ";
const std::string disk_error = "\nDISK I/O ERROR - MAYBE WRONG FILENAME ???\r\n";
const std::string console_ended = "\r\nEND OF FILE ON CONSOLE INPUT\r\n";
const std::string write_error = "\r\nWRITE ERROR ON OUTPUT FILE\r\n";
const std::string lf = "\n";  // written after each line read from a pipe

struct Binary {
  const char* name;
  std::string path;
  std::string design;
  int fuse_lines_per_row;  // lines of the JEDEC file that one row of the array takes
};

const Binary binaries[] = {
    {"zedrax40", ZEDRAX40_BINARY, design_file("VQL57K09", numbered_pins(40)), 1},
    {"zedrax84", ZEDRAX84_BINARY, design_file("VQL93K41", numbered_pins(84)), 2},
};

void PrintTo(const Binary& binary, std::ostream* os) { *os << binary.name; }

constexpr bool without_quit = true;

bool exited_with_zero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// An output file's text without its padding: the NULs and the one Ctrl-Z before them.
std::string text_of(std::string file) {
  while (!file.empty() && file.back() == '\0') file.pop_back();
  if (!file.empty() && file.back() == '\x1a') file.pop_back();
  return file;
}

// Text as the output file holds it when closed: its last block filled with one
// Ctrl-Z and NULs, unless the text fills it exactly.
std::string padded_file(std::string text) {
  if (text.size() % 128 != 0) {
    text += '\x1a';
    text.append((128 - text.size() % 128) % 128, '\0');
  }
  return text;
}

class FaultSession : public ::testing::TestWithParam<Binary> {
 protected:
  void SetUp() override { write_file(dir.file("DESIGN.PLD"), GetParam().design); }

  // OUT.LST as a whole session with `answers` leaves it, in a directory of its
  // own. With `add_quit` the session ends with "Q" and "N", and the file is
  // as it would be closed before the page eject that "Q" writes.
  std::string output_file_of(const std::string& answers, bool add_quit = false) {
    TempDir other;
    write_file(other.file("DESIGN.PLD"), GetParam().design);
    run_binary(GetParam().path, other.path(), answers + (add_quit ? "Q\nN\n" : ""));
    std::string file = read_file(other.file("OUT.LST"));
    if (!add_quit) return file;
    std::string text = text_of(file);
    EXPECT_TRUE(ends_with(text, "\f\r\n"));
    return padded_file(text.substr(0, text.size() - 3));
  }

  TempDir dir;
};

TEST_P(FaultSession, AnOutputNameWhoseDeleteIsRefusedFailsAndWritesNothing) {
  struct Case {
    const char* name;
    const char* output;
    mode_t kind;
    void (*plant)(const TempDir&);
  } cases[] = {
      {"a link to a writable file", "LINK.LST", S_IFLNK,
       [](const TempDir& d) { ASSERT_EQ(::symlink("TARGET", d.file("LINK.LST").c_str()), 0); }},
      {"a FIFO nobody reads", "PIPE.LST", S_IFIFO,
       [](const TempDir& d) {
         ASSERT_EQ(::mkfifo(d.file("PIPE.LST").c_str(), 0666), 0);
         ::chmod(d.file("PIPE.LST").c_str(), 0666);
       }},
      {"a writable file", "OLD.LST", S_IFREG,
       [](const TempDir& d) {
         write_file(d.file("OLD.LST"), "old");
         ::chmod(d.file("OLD.LST").c_str(), 0666);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    write_file(d.file("DESIGN.PLD"), GetParam().design);
    write_file(d.file("TARGET"), "");
    ::chmod(d.file("TARGET").c_str(), 0666);
    c.plant(d);
    ::chmod(d.path().c_str(), 0555);  // entries can be neither made nor deleted here
    ProcessResult result = run_process(GetParam().path, d.path(),
                                       "DESIGN.PLD\n" + std::string(c.output) + "\nE\nQ\nN\n", become_unprivileged);
    ::chmod(d.path().c_str(), 0700);
    if (WIFEXITED(result.status) && WEXITSTATUS(result.status) == cannot_become_unprivileged) {
      GTEST_SKIP() << "no unprivileged process can be had here, so no delete can be refused";
    }
    EXPECT_TRUE(exited_with_zero(result.status)) << result.status;
    // The failed create, then the restart question, which "E" and "Q" do not answer.
    EXPECT_TRUE(ends_with(result.output, output_prompt + lf + disk_error + restart + lf + restart + lf + restart + lf))
        << result.output;
    EXPECT_EQ(read_file(d.file("TARGET")), "");
    struct stat st;
    ASSERT_EQ(::lstat(d.file(c.output).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
    if (c.kind == S_IFREG) {
      EXPECT_EQ(read_file(d.file(c.output)), "old");
    }
  }
}

TEST_P(FaultSession, ALinkPlantedDuringTheCreateIsNeverWrittenThrough) {
  write_file(dir.file("TARGET"), "");
  std::atomic<bool> done{false};
  std::thread planter([&] {
    // Most plants fail, the name being there already; the loop plants again.
    while (!done) std::ignore = ::symlink("TARGET", dir.file("OUT.LST").c_str());
  });
  for (int i = 0; i < 40; ++i) run_binary(GetParam().path, dir.path(), "DESIGN.PLD\nOUT.LST\nE\nQ\nN\n");
  done = true;
  planter.join();
  EXPECT_EQ(read_file(dir.file("TARGET")), "");
}

TEST_P(FaultSession, AConsoleThatGoesAwayLeavesTheOutputFileClosed) {
  // After one echo the console is closed; the second echo goes to the file,
  // and the menu that follows cannot be written: the program ends there.
  int status =
      run_binary_losing_console(GetParam().path, dir.path(), "DESIGN.PLD\nOUT.LST\nE\n", menu_prompt, 2, "E\nQ\nN\n");
  EXPECT_TRUE(exited_with_zero(status)) << status;
  std::string file = read_file(dir.file("OUT.LST"));
  EXPECT_EQ(file.size() % 128, 0u);
  EXPECT_EQ(file, output_file_of("DESIGN.PLD\nOUT.LST\nE\nE\n", without_quit));
}

// SIGINT, SIGTERM or SIGHUP at the menu after the JEDEC report: the output file
// is closed as at the end of the console input (its last block written and
// padded), the console shows what it showed up to then and nothing more, and
// the program ends by the signal.
TEST_P(FaultSession, AnInterruptedSessionClosesTheOutputFile) {
  const std::string answers = "DESIGN.PLD\nOUT.LST\nJ\n";
  std::string ended_console = run_binary(GetParam().path, dir.path(), answers);
  ASSERT_TRUE(ends_with(ended_console, console_ended));
  std::string shown = ended_console.substr(0, ended_console.size() - console_ended.size());
  std::string closed = output_file_of(answers);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    TempDir d;
    write_file(d.file("DESIGN.PLD"), GetParam().design);
    ProcessResult result = run_binary_interrupted(GetParam().path, d.path(), answers, menu_prompt, 2, signal_number);
    EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == signal_number) << result.status;
    EXPECT_EQ(result.output, shown);
    std::string file = read_file(d.file("OUT.LST"));
    EXPECT_EQ(file.size() % 128, 0u);
    EXPECT_TRUE(file == closed) << "the output file holds " << file.size() << " bytes, not " << closed.size();
  }
}

TEST_P(FaultSession, AnEarlyEndKeepsWhatTheOutputFileHolds) {
  constexpr long no_limit = -1;
  enum class Kept { no_file, as_before_quit, first_bytes };
  struct Case {
    const char* name;
    std::string answers;
    long file_size_limit;
    std::string console_tail;
    Kept kept;
    size_t bytes = 0;  // for first_bytes: how many of the whole session's file
  } cases[] = {
      {"end at the source prompt", "", no_limit, source_prompt + console_ended, Kept::no_file},
      {"end at the output prompt", "DESIGN.PLD\n", no_limit, output_prompt + console_ended, Kept::no_file},
      {"end at the restart question after a disk error", "MISSING.PLD\n", no_limit,
       disk_error + restart + console_ended, Kept::no_file},
      {"end at the first menu prompt", "DESIGN.PLD\nOUT.LST\n", no_limit, menu_prompt + console_ended,
       Kept::as_before_quit},
      {"end at the menu after reports", "DESIGN.PLD\nOUT.LST\nE\nD\nO\n", no_limit, menu_prompt + console_ended,
       Kept::as_before_quit},
      {"end at the restart question", "DESIGN.PLD\nOUT.LST\nE\nQ\n", no_limit, restart + console_ended,
       Kept::first_bytes, std::string::npos},
      {"refused close at the end of input", "DESIGN.PLD\nOUT.LST\nD\n", 0, menu_prompt + console_ended + write_error,
       Kept::first_bytes, 0},
      {"refused close at Q", "DESIGN.PLD\nOUT.LST\nD\nQ\n", 0, menu_prompt + lf + write_error, Kept::first_bytes, 0},
      // The limit falls inside a block: the write that crosses it is refused.
      {"file-size limit during a report", "DESIGN.PLD\nOUT.LST\nP\nQ\n", 1000, write_error, Kept::first_bytes, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    write_file(d.file("DESIGN.PLD"), GetParam().design);
    long limit = c.file_size_limit;
    ProcessResult result = run_process(GetParam().path, d.path(), c.answers, [limit] {
      if (limit != no_limit) limit_file_size(limit);
    });
    EXPECT_TRUE(exited_with_zero(result.status)) << result.status;
    EXPECT_TRUE(ends_with(result.output, c.console_tail)) << result.output.substr(result.output.size() - 200);
    if (c.kept == Kept::no_file) {
      EXPECT_FALSE(file_exists(d.file("OUT.LST")));
      continue;
    }
    ASSERT_TRUE(file_exists(d.file("OUT.LST")));
    std::string expected = c.kept == Kept::as_before_quit ? output_file_of(c.answers, without_quit)
                                                          : output_file_of(c.answers + "N\n").substr(0, c.bytes);
    EXPECT_EQ(read_file(d.file("OUT.LST")), expected);
  }
}

// Under a file-size limit, the JEDEC report into the output file stops where
// writing it block by block stops: the file holds the bytes below the limit,
// and the write error follows the progress dots of the rows printed before the
// block that holds the limit was due, which is when the first byte of the next
// block arrived. The dot of a row comes before the row's first fuse line.
TEST_P(FaultSession, AFileSizeLimitStopsTheReportWhereItsBlockWasDue) {
  std::string whole = text_of(output_file_of("DESIGN.PLD\nOUT.LST\nJ\nQ\nN\n"));
  std::vector<size_t> row_starts;  // where each row's first fuse line starts in the file
  size_t fuse_lines = 0;
  for (size_t at = whole.find("\nL"); at != std::string::npos; at = whole.find("\nL", at + 1)) {
    if (fuse_lines++ % GetParam().fuse_lines_per_row == 0) row_starts.push_back(at + 1);
  }
  ProcessResult unlimited = run_process(GetParam().path, dir.path(), "DESIGN.PLD\nOUT.LST\nJ\nQ\nN\n", [] {});
  size_t dots_from = unlimited.output.find(menu_prompt + lf) + menu_prompt.size() + lf.size();
  size_t rows = unlimited.output.find_first_not_of('.', dots_from) - dots_from;  // one dot a row
  ASSERT_GT(rows, 16u);
  row_starts.resize(rows);  // the polarity and steering lines follow the array rows
  for (size_t limit = 1; limit + 128 < whole.size(); limit += 61) {
    SCOPED_TRACE(limit);
    TempDir d;
    write_file(d.file("DESIGN.PLD"), GetParam().design);
    ProcessResult result = run_process(GetParam().path, d.path(), "DESIGN.PLD\nOUT.LST\nJ\nQ\n",
                                       [limit] { limit_file_size(static_cast<long>(limit)); });
    size_t due_at = limit / 128 * 128 + 128;
    size_t dots = static_cast<size_t>(
        std::count_if(row_starts.begin(), row_starts.end(), [due_at](size_t start) { return start <= due_at; }));
    EXPECT_TRUE(ends_with(result.output, menu_prompt + lf + std::string(dots, '.') + write_error))
        << result.output.substr(result.output.size() - 80);
    EXPECT_EQ(read_file(d.file("OUT.LST")), whole.substr(0, limit));
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, FaultSession, ::testing::ValuesIn(binaries),
                         [](const ::testing::TestParamInfo<Binary>& tested) { return std::string(tested.param.name); });

}  // namespace

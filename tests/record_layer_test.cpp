/*
 * Drives the record layer against real descriptors and compares the resulting bytes exactly:
 * console output, console input, the design file and the output file. Text goes through Out into a
 * stream's buffer, and becomes visible to the checks after a flush, a full block or a close.
 * Failures are provoked with write-only descriptors, inputs that run out, and /dev/full, which
 * refuses writes with ENOSPC; they surface as a thrown RecordEnd that the helpers catch.
 * Descriptor ownership matters throughout: a Console closes the two it holds, while a test that
 * attaches another one must see to its closing.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "records/console.h"
#include "records/record_end.h"
#include "session/files.h"

namespace {

// A console whose input is `typed` (a file, so not a terminal) and whose output
// lands in a file of `dir`.
struct Console {
  // The default member initializers have run by the time the body starts, so the streams exist
  // before setup_streams gets them. With no typed text the input file is empty, and the first
  // console read meets its end.
  explicit Console(const TempDir& dir, const std::string& typed = "") : directory(dir) {
    write_file(dir.file("typed"), typed);
    in_fd = ::open(dir.file("typed").c_str(), O_RDONLY);
    out_fd = ::open(dir.file("screen").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    setup_streams(*streams, in_fd, out_fd);
  }
  // Closes whatever the two fields hold at that moment. A test that swaps the console's descriptor
  // must therefore close the old one and store the new one in out_fd, or one is closed twice and
  // the other leaks.
  ~Console() {
    ::close(in_fd);
    ::close(out_fd);
  }
  // What reached the screen so far, without flushing.
  std::string screen_now() const { return read_file(directory.file("screen")); }
  // Flushes first, so text left by stay() is included. The flush can itself throw RecordEnd when
  // the console refuses writes, so the tests that put /dev/full behind the console don't call
  // this.
  std::string screen() {
    flush_console(*streams);
    return screen_now();
  }

  // Held by reference, so the TempDir must be declared before the Console and outlive it.
  const TempDir& directory;
  std::unique_ptr<Streams> streams = std::make_unique<Streams>();
  int in_fd = -1;
  int out_fd = -1;
};

// Runs `body`, which is expected to end the program through the record layer.
template <typename F>
bool ends_program(F body) {
  // Only RecordEnd counts as an end. Any other exception passes through and fails the test instead
  // of looking like the expected result.
  try {
    body();
  } catch (const RecordEnd&) {
    return true;
  }
  return false;
}

// Runs `body`; the end it throws, if any.
template <typename F>
std::optional<RecordEnd> record_end(F body) {
  try {
    body();
  } catch (const RecordEnd& end) {
    // Returned by copy, because the caught object is gone once the handler is left.
    return end;
  }
  return std::nullopt;
}

// Each end of the record layer says which stream failed, how and with the
// system's reason; when a close follows and fails too, the first failure is kept.
TEST(RecordLayer, EachEndSaysWhichStreamFailedAndWhy) {
  enum Setup {
    typed_nothing,
    console_in_write_only,
    design_file_write_only,
    console_out_full,
    output_file_full,
    nothing_typed_output_file_full
  };
  struct Case {
    const char* name;
    Setup setup;
    RecordStream stream;
    RecordFailure failure;
    int error_number;
  } cases[] = {
      {"console input ran out", typed_nothing, RecordStream::console_input, RecordFailure::end_of_input, 0},
      {"console input refused", console_in_write_only, RecordStream::console_input, RecordFailure::read_refused, EBADF},
      {"design file refused", design_file_write_only, RecordStream::design_file, RecordFailure::read_refused, EBADF},
      {"console output refused", console_out_full, RecordStream::console_output, RecordFailure::write_refused, ENOSPC},
      {"output file refused", output_file_full, RecordStream::output_file, RecordFailure::write_refused, ENOSPC},
      {"console input ran out, then the output file's close was refused", nothing_typed_output_file_full,
       RecordStream::console_input, RecordFailure::end_of_input, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Console console(dir);
    Streams& streams = *console.streams;
    char line[80];
    std::optional<RecordEnd> end;
    switch (c.setup) {
      // The typed file is empty, so the first read finds its end. No system call failed, hence the
      // expected error number 0.
      case typed_nothing: end = record_end([&] { read_console_line(streams, line, 20); }); break;
      case console_in_write_only:
        // out_fd was opened write-only, so reading from it fails with EBADF while the descriptor
        // itself is perfectly valid.
        attach_stream(streams.console_in, console.out_fd);
        end = record_end([&] { read_console_line(streams, line, 20); });
        break;
      case design_file_write_only:
        attach_stream(streams.design_file, console.out_fd);
        end = record_end([&] { read_design_line(streams, line, 80); });
        break;
      case console_out_full:
        ::close(console.out_fd);
        // Stored back in out_fd so that the destructor closes this descriptor and not the one
        // closed just above.
        console.out_fd = ::open("/dev/full", O_WRONLY);
        attach_stream(streams.console_out, console.out_fd);
        // Stays in the buffer; the refusal appears only when flush_console tries to write it out.
        Out(streams.console_out).text(" .").stay();
        end = record_end([&] { flush_console(streams); });
        break;
      case output_file_full:
        attach_stream(streams.output_file, ::open("/dev/full", O_WRONLY));
        // The leading blank is carriage control, so each call adds one byte. 128 of them fill a
        // block without writing it, and the 129th byte forces the write that is refused.
        for (int i = 0; i < 128; ++i) Out(streams.output_file).text(" A").stay();
        end = record_end([&] { Out(streams.output_file).text(" A").stay(); });
        break;
      case nothing_typed_output_file_full:
        attach_stream(streams.output_file, ::open("/dev/full", O_WRONLY));
        // Leaves three bytes (FF CR LF) waiting in the buffer. When the console read then runs out
        // of input, closing the output file fails as well, yet the reported end must still name
        // the console input with error number 0.
        Out(streams.output_file).text("1").end();
        end = record_end([&] { read_console_line(streams, line, 20); });
        break;
    }
    // ASSERT, not EXPECT: it leaves the test here, since the checks below dereference the
    // optional.
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->stream, c.stream);
    EXPECT_EQ(end->failure, c.failure);
    EXPECT_EQ(end->error_number, c.error_number);
  }
}

// The first character of a record is consumed as control: blank adds nothing, '1' a form feed, '0'
// one empty line, '-' two. next() starts another record, end() finishes the line with CR LF, and
// stay() leaves it open. An integer too wide for its field becomes asterisks over the full width:
// 12345 in 3, -10 in 2 and 1000000 in 6 give 3 + 2 + 6 = 11 of them.
TEST(RecordLayer, CarriageControlLineEndsAndFields) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; everything they need
    // comes through the Streams argument.
    void (*write)(Streams&);
    std::string bytes;
  } cases[] = {
      {"empty first record is LF alone", [](Streams& s) { Out(s.console_out).next().text(" A").stay(); }, "\nA"},
      {"blank record is CR LF", [](Streams& s) { Out(s.console_out).text(" ").next().text(" B").end(); }, "\r\nB\r\n"},
      {"two separators at the start", [](Streams& s) { Out(s.console_out).next().next().text(" A").end(); },
       "\n\r\nA\r\n"},
      {"empty record in the middle", [](Streams& s) { Out(s.console_out).text(" A").next().next().text(" B").end(); },
       "A\r\n\r\nB\r\n"},
      {"empty record at the end", [](Streams& s) { Out(s.console_out).text(" A").next().end(); }, "A\r\n\r\n"},
      {"an operation of one empty record", [](Streams& s) { Out(s.console_out).end(); }, "\n"},
      {"page eject", [](Streams& s) { Out(s.console_out).text("1").end(); }, "\f\r\n"},
      {"zero adds one empty line", [](Streams& s) { Out(s.console_out).text("0X").end(); }, "\r\nX\r\n"},
      {"dash adds two", [](Streams& s) { Out(s.console_out).text("-X").end(); }, "\r\n\r\nX\r\n"},
      {"plus and other control characters print nothing",
       [](Streams& s) { Out(s.console_out).text("+A").next().ch('X').text("YZ").end(); }, "A\r\nYZ\r\n"},
      {"control character from a character field", [](Streams& s) { Out(s.console_out).chars("1AB", 2).end(); },
       "\fA\r\n"},
      {"prompt stays on its line", [](Streams& s) { Out(s.console_out).next().text(" NAME ?: ").stay(); },
       "\nNAME ?: "},
      {"progress dots side by side, a blank record ends their line",
       [](Streams& s) {
         // The two dots leave the line open. The blank record adds no text of its own but next()
         // ends that line, so the X lands on the following one.
         write_progress_dot(s);
         write_progress_dot(s);
         Out(s.console_out).text(" ").next().text(" X").end();
       },
       "..\r\nX\r\n"},
      {"a message record after dots stays on their line",
       [](Streams& s) {
         write_progress_dot(s);
         Out(s.console_out).text(" M").end();
       },
       ".M\r\n"},
      {"integer right-aligned, negative, zero",
       [](Streams& s) { Out(s.console_out).text(" ").integer(42, 5).integer(-7, 3).integer(0, 2).end(); },
       "   42 -7 0\r\n"},
      {"integer filling its field exactly",
       [](Streams& s) { Out(s.console_out).text(" ").integer(140000, 6).integer(-99, 3).end(); }, "140000-99\r\n"},
      {"integer too wide is asterisks",
       [](Streams& s) { Out(s.console_out).text(" ").integer(12345, 3).integer(-10, 2).integer(1000000, 6).end(); },
       "*****"
       "******\r\n"},
      {"blanks field", [](Streams& s) { Out(s.console_out).text(" A").blanks(3).text("B").end(); }, "A   B\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Console console(dir);
    c.write(*console.streams);
    EXPECT_EQ(console.screen(), c.bytes) << c.name;
  }
}

TEST(RecordLayer, ConsoleIsFlushedAtEveryDotAndBeforeEveryRead) {
  TempDir dir;
  Console console(dir);
  write_progress_dot(*console.streams);
  // Uses screen_now() because screen() would flush by itself and hide a dot that was left in the
  // buffer.
  EXPECT_EQ(console.screen_now(), ".");

  // The prompt must be on the screen while the read waits for its answer.
  int typed[2];
  // A pipe blocks its reader until something is written, unlike a file, which would answer at
  // once. That gives the test time to look at the screen during the read.
  ASSERT_EQ(::pipe(typed), 0);
  attach_stream(console.streams->console_in, typed[0]);
  Out(console.streams->console_out).next().text(" ?: ").stay();
  char answer[20];
  // The read needs its own thread because it blocks until the answer is written below. Until the
  // join, this thread looks only at the screen file and leaves the streams and the answer alone.
  std::thread reader([&] { read_console_line(*console.streams, answer, 20); });
  bool prompt_shown = false;
  // Polls for at most 200 times 10 ms, about two seconds, and stops as soon as the prompt shows.
  for (int wait = 0; wait < 200 && !prompt_shown; ++wait) {
    prompt_shown = console.screen_now() == ".\n?: ";
    if (!prompt_shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Written whether or not the prompt appeared, so that the reader is released and the join cannot
  // hang on a failed check.
  EXPECT_EQ(::write(typed[1], "A\n", 2), 2);
  reader.join();
  ::close(typed[0]);
  ::close(typed[1]);
  EXPECT_TRUE(prompt_shown);
  EXPECT_EQ(std::string(answer, 1), "A");
  // The last LF is the one added after an answer that was piped in, as no terminal has echoed the
  // line end.
  EXPECT_EQ(console.screen(), ".\n?: \n");
}

// A discarding console has no descriptor and writes nothing: a dot leaves
// nothing buffered (no flush), and more records than its buffer holds end
// nothing, where a write to the missing descriptor would be refused and end
// the program.
TEST(RecordLayer, DiscardingConsoleWritesNothing) {
  auto streams = std::make_unique<Streams>();
  setup_discarding_streams(*streams);
  EXPECT_EQ(streams->console_out.fd, -1);
  write_progress_dot(*streams);
  EXPECT_EQ(streams->console_out.used, 0);
  // Each record is 7 letters plus CR LF, 9 bytes, so 3 * capacity / 8 of them come to more than
  // three times the buffer.
  EXPECT_NO_THROW({
    for (int i = 0; i < 3 * OutputStream::capacity / 8; ++i) Out(streams->console_out).text(" NOTHING").end();
    flush_console(*streams);
  });
  EXPECT_EQ(streams->console_out.used, 0);

  // A console attached afterwards writes again.
  TempDir dir;
  int fd = ::open(dir.file("screen").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  attach_stream(streams->console_out, fd);
  // No flush_console follows: the dot has to flush itself before the descriptor is closed and the
  // file read.
  write_progress_dot(*streams);
  ::close(fd);
  EXPECT_EQ(read_file(dir.file("screen")), ".");
}

// Lines of a design file holding `bytes`, read `width` characters at a time,
// trailing blanks removed, until the end of the file.
std::vector<std::string> design_lines(const std::string& bytes, int width = 80) {
  TempDir dir;
  Console console(dir);
  write_file(dir.file("design"), bytes);
  InputStream& in = console.streams->design_file;
  attach_stream(in, ::open(dir.file("design").c_str(), O_RDONLY));
  std::vector<std::string> lines;
  std::vector<char> line(static_cast<size_t>(width));
  // Stops at the first result that isn't a line, so an unfinished last line or one holding Ctrl-Z
  // adds nothing to the list.
  while (read_design_line(*console.streams, line.data(), width) == LineRead::line) {
    std::string text(line.data(), line.size());
    // For a line of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased and an empty line is kept as "".
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
  // Needed here because the Console's destructor knows only its own two descriptors.
  close_stream(in);
  return lines;
}

TEST(RecordLayer, DesignFileLineEnds) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    // Cases with a NUL inside pass their length explicitly, since a bare literal would stop at the
    // NUL. Cases with B or C after Ctrl-Z split the literal, because the letter would otherwise be
    // read as another hex digit of \x1a.
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF", "A\r\nB\r\n", {"A", "B"}},
      {"LF only", "A\nB\n", {"A", "B"}},
      {"CR only", "A\rB\r", {"A", "B"}},
      {"empty line between CR LF ends", "A\r\n\r\nB\r\n", {"A", "", "B"}},
      {"empty line between LF ends", "A\n\nB\n", {"A", "", "B"}},
      {"empty lines of CR ends", "A\r\rB\r", {"A", "", "B"}},
      {"a file that begins with LF has an empty first line", "\nA\n", {"", "A"}},
      {"LF after the CR of the line end belongs to it, a second one does not", "\r\n\n", {"", ""}},
      {"LF then CR are two line ends", "\n\r", {"", ""}},
      {"CR FF is one line end", "A\r\fB\r\n", {"A", "B"}},
      {"a lone FF ends a line", "A\fB\n", {"A", "B"}},
      {"CR NUL LF is one line end", std::string("A\r\0\nB\r\n", 7), {"A", "B"}},
      {"NUL inside a line is skipped", std::string("A\0B\r\n", 5), {"AB"}},
      {"TAB is an ordinary character", "A\tB\n", {"A\tB"}},
      {"a last line without a line end is not read", "A\r\nB", {"A"}},
      {"Ctrl-Z ends the file, whatever follows",
       "A\r\n\x1a"
       "B\r\n",
       {"A"}},
      {"Ctrl-Z inside a line: that line is not read", "A\r\nB\x1a\r\n", {"A"}},
      {"an empty file has no line", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(design_lines(c.bytes), c.lines) << c.name;
}

TEST(RecordLayer, DesignLineIsCutToItsFieldsAndBlankFilled) {
  std::string long_line(100, 'X');
  // The 20 characters beyond the width are dropped with their line; they don't come back as a line
  // of their own, so B is the second one.
  EXPECT_EQ(design_lines(long_line + "\r\nB\r\n"), (std::vector<std::string>{std::string(80, 'X'), "B"}));

  TempDir dir;
  Console console(dir);
  write_file(dir.file("design"), "AB\r\n");
  InputStream& in = console.streams->design_file;
  attach_stream(in, ::open(dir.file("design").c_str(), O_RDONLY));
  // One character longer than the width read below: the sixth x is a sentinel that shows any write
  // past the fifth position.
  char line[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  ASSERT_EQ(read_design_line(*console.streams, line, 5), LineRead::line);
  EXPECT_EQ(std::string(line, 6), "AB   x");  // filled to its width, nothing beyond
  close_stream(in);
}

// The answers read from the console holding `typed`, 20 characters each, and the screen.
struct Answers {
  std::vector<std::string> answers;
  std::string screen;
  // True when a RecordEnd cut the reading short; the answers read before it are kept.
  bool ended = false;
};

Answers read_answers(const std::string& typed, int count) {
  TempDir dir;
  Console console(dir, typed);
  Answers result;
  // An answer is appended only after its read returned, so the read that ends the program leaves
  // no entry and the count tells how many lines were complete.
  result.ended = ends_program([&] {
    for (int i = 0; i < count; ++i) {
      char answer[20];
      read_console_line(*console.streams, answer, 20);
      // The length is given because the answer is blank-filled to 20 characters and has no
      // terminating NUL.
      result.answers.emplace_back(answer, 20);
    }
  });
  result.screen = console.screen();
  return result;
}

// The text may have at most 20 characters; a longer one would wrap the unsigned subtraction and
// make the string constructor throw.
std::string padded(const std::string& text) { return text + std::string(20 - text.size(), ' '); }

TEST(RecordLayer, ConsoleAnswers) {
  // Mixes CR LF, LF and CR as line ends. The 26 letters are cut to the first 20, and their
  // remainder is not handed to the next read, which gets LAST.
  Answers a = read_answers("DESIGN.PLD\r\n\nabcdefghijklmnopqrstuvwxyz\rLAST\n", 4);
  EXPECT_FALSE(a.ended);
  EXPECT_EQ(a.answers,
            (std::vector<std::string>{padded("DESIGN.PLD"), padded(""), "abcdefghijklmnopqrst", padded("LAST")}));
  EXPECT_EQ(a.screen, "\n\n\n\n");  // one LF after each piped line
}

TEST(RecordLayer, EndOfConsoleInputEndsTheProgramWithItsReport) {
  const std::string report = "\r\nEND OF FILE ON CONSOLE INPUT\r\n";
  struct Case {
    const char* name;
    std::string typed;
    // Also the number of LFs expected on the screen before the report, one for each complete
    // answer.
    size_t answers_before;
  } cases[] = {
      {"nothing typed", "", 0},
      {"end after one answer", "A\n", 1},
      {"a last line without its line end", "A\nB", 1},
      {"Ctrl-Z inside a line",
       "A\nB\x1a"
       "C\n",
       1},
      {"Ctrl-Z beyond the 126th character", "A\n" + std::string(200, 'B') + "\x1a\n", 1},
      {"Ctrl-Z alone", "\x1a\n", 0},
  };
  for (const Case& c : cases) {
    // Asks for three answers, more than any case can supply, so every case runs into its end.
    Answers a = read_answers(c.typed, 3);
    EXPECT_TRUE(a.ended) << c.name;
    EXPECT_EQ(a.answers.size(), c.answers_before) << c.name;
    EXPECT_EQ(a.screen, std::string(c.answers_before, '\n') + report) << c.name;  // no LF after the end of file
  }
}

TEST(RecordLayer, ReadErrorsEndTheProgramWithTheirReports) {
  TempDir dir;
  {
    Console console(dir);
    attach_stream(console.streams->console_in, console.out_fd);  // write-only: every read is refused
    char answer[20];
    EXPECT_TRUE(ends_program([&] { read_console_line(*console.streams, answer, 20); }));
    EXPECT_EQ(console.screen(), "\r\nREAD ERROR ON CONSOLE INPUT\r\n");
  }
  {
    // A design file that cannot be read; an output file with a record in it is
    // closed as at quitting, so what was written survives.
    WorkingDirectory here(dir.path());
    Console console(dir);
    // Names are passed as 20 blank-padded characters; the 21st element holds the literal's
    // terminating NUL.
    char name[21] = "OUT.LST             ";
    ASSERT_EQ(create_output_file(*console.streams, name), 0);
    Out(console.streams->output_file).text("1").end();
    attach_stream(console.streams->design_file, console.out_fd);
    char line[80];
    EXPECT_TRUE(ends_program([&] { read_design_line(*console.streams, line, 80); }));
    EXPECT_EQ(console.screen(), "\r\nREAD ERROR ON DESIGN FILE\r\n");
    // Nothing in the test closes the output file; the record layer did it on its way to the end.
    EXPECT_FALSE(console.streams->output_file.open);
    // Three text bytes, one Ctrl-Z and 124 NULs make up the 128-byte block.
    EXPECT_EQ(read_file(dir.file("OUT.LST")), "\f\r\n\x1a" + std::string(124, '\0'));
  }
}

TEST(RecordLayer, AnEarlyEndKeepsTheOutputFileOrSaysItIsShort) {
  TempDir dir;
  WorkingDirectory here(dir.path());
  {
    // The console goes away while a report is in the output file: the program
    // ends silently, the file closed with its last block padded.
    Console console(dir);
    char name[21] = "OUT.LST             ";
    ASSERT_EQ(create_output_file(*console.streams, name), 0);
    Out(console.streams->output_file).text("1").end();
    ::close(console.out_fd);
    console.out_fd = ::open("/dev/full", O_WRONLY);
    attach_stream(console.streams->console_out, console.out_fd);
    // Gives the flush something to write, without which /dev/full would have nothing to refuse.
    Out(console.streams->console_out).text(" .").stay();
    EXPECT_TRUE(ends_program([&] { flush_console(*console.streams); }));
    EXPECT_FALSE(console.streams->output_file.open);
    // Only the file is checked, as the screen can no longer take a report.
    EXPECT_EQ(read_file(dir.file("OUT.LST")), "\f\r\n\x1a" + std::string(124, '\0'));
  }
  {
    // The end of the console input with an output file whose close is refused:
    // the end-of-file report, then the write-error report.
    Console console(dir);
    attach_stream(console.streams->output_file, ::open("/dev/full", O_WRONLY));
    Out(console.streams->output_file).text("1").end();
    char answer[20];
    EXPECT_TRUE(ends_program([&] { read_console_line(*console.streams, answer, 20); }));
    // The order of the reports shows the sequence: the end of input is reported first, then the
    // output file is closed and its own failure added.
    EXPECT_EQ(console.screen(), "\r\nEND OF FILE ON CONSOLE INPUT\r\n\r\nWRITE ERROR ON OUTPUT FILE\r\n");
    EXPECT_FALSE(console.streams->output_file.open);
  }
}

// The bytes of an output file after `count` text bytes were written to it and it was closed.
std::string output_file_after(int count) {
  TempDir dir;
  WorkingDirectory here(dir.path());
  Console console(dir);
  char name[21] = "REPORT.LST          ";
  // EXPECT is used because ASSERT returns without a value and would not compile in a function
  // returning a string.
  EXPECT_EQ(create_output_file(*console.streams, name), 0);
  for (int i = 0; i < count; ++i) Out(console.streams->output_file).text(" A").stay();
  EXPECT_EQ(close_file(console.streams->output_file), 0);
  EXPECT_EQ(console.screen(), "");  // nothing of a file reaches the console
  return read_file(dir.file("REPORT.LST"));
}

// Blocks are 128 bytes, and a partly filled last one gets a Ctrl-Z and then NULs. For 300 bytes
// that is two full blocks and 44 bytes of a third: 300 + 1 + 83 = 384.
TEST(RecordLayer, OutputFileIsWrittenInPaddedBlocks) {
  EXPECT_EQ(output_file_after(0), "");  // received nothing: no block to pad
  EXPECT_EQ(output_file_after(1), "A\x1a" + std::string(126, '\0'));
  EXPECT_EQ(output_file_after(128), std::string(128, 'A'));  // a full last block gets no Ctrl-Z
  EXPECT_EQ(output_file_after(129), std::string(129, 'A') + "\x1a" + std::string(126, '\0'));
  std::string text300 = output_file_after(300);
  ASSERT_EQ(text300.size(), 384u);
  EXPECT_EQ(text300.substr(0, 300), std::string(300, 'A'));
  EXPECT_EQ(text300[300], '\x1a');
  EXPECT_EQ(text300.substr(301), std::string(83, '\0'));
}

TEST(RecordLayer, RefusedWriteToTheOutputFileEndsTheProgramWithItsReport) {
  TempDir dir;
  {
    // The first full block is written when the 129th byte arrives.
    Console console(dir);
    OutputStream& file = console.streams->output_file;
    attach_stream(file, ::open("/dev/full", O_WRONLY));
    // Makes sure /dev/full really opened; otherwise the write would fail for a missing descriptor
    // and the test would pass for the wrong reason.
    ASSERT_GE(file.fd, 0);
    // Fills the block exactly, and none of these calls may end the program, as they stand outside
    // ends_program.
    for (int i = 0; i < 128; ++i) Out(file).text(" A").stay();
    EXPECT_TRUE(ends_program([&] { Out(file).text(" A").stay(); }));
    EXPECT_EQ(console.screen(), "\r\nWRITE ERROR ON OUTPUT FILE\r\n");
    EXPECT_FALSE(file.open);
    EXPECT_EQ(file.fd, -1);
  }
  {
    // A last block that cannot be written at close: the status says so.
    Console console(dir);
    OutputStream& file = console.streams->output_file;
    attach_stream(file, ::open("/dev/full", O_WRONLY));
    Out(file).text("1").end();
    // Here the refusal comes back as a status and not as a RecordEnd, so the caller decides what
    // follows. The stream counts as closed even though its last block was lost.
    EXPECT_EQ(close_file(file), 1);
    EXPECT_FALSE(file.open);
  }
}

}  // namespace

/*
 * Runs `zedrax build` in temporary directories and checks its exit status, its messages and the
 * files it leaves. The reference for fuses and listings is an interactive session given the same
 * design and menu letters: session_output feeds one to a device binary, while the random designs
 * go through run_session. A JEDEC file is first read by the strict reader and its problem checked,
 * and only then are its fuses compared with those of the session's J file. The remaining tests
 * cover paths, line ends, refused outputs, FIFOs, signals and the combined status of several
 * designs.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "support/jedec_reader.h"
#include "support/random_design.h"
#include "support/test_support.h"

namespace {

// Looked up by this absolute path; where it is missing, the conversion test is skipped rather than
// failed.
const std::string jedutil = "/usr/bin/jedutil";

// The output file an interactive session leaves when it answers `letters`, then Q.
std::string session_output(const char* binary, const std::string& dir, const std::string& design,
                           const std::string& letters) {
  // The session asks for the design first and the output file second, so the answers begin in that
  // order. For DEMO.PLD and the letters "EO" the whole input is DEMO.PLD, SESSION.LST, E, O, Q, N,
  // one to a line.
  std::string answers = design + "\nSESSION.LST\n";
  for (char letter : letters) answers += std::string(1, letter) + "\n";
  // The result of the run is not looked at here; a session that went wrong shows up only in the
  // text read back from SESSION.LST.
  run_binary(binary, dir, answers + "Q\nN\n");
  return read_file(dir + "/SESSION.LST");
}

// Lists files and directories at any depth by their path relative to `dir`. It compares names
// alone, so a caller that cares about changed contents has to read the files as well.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    names.push_back(std::filesystem::relative(entry.path(), dir).string());
  }
  // Directory iteration has no specified order; sorting lets two listings be compared with ==.
  std::sort(names.begin(), names.end());
  return names;
}

// A design from the examples, the interactive binary of the device it is written for, and the
// number of fuses that its JEDEC file must declare.
struct Example {
  const char* file;
  const char* binary;
  long fuses;
};
// The order matters: the listing test picks these by index, 0 for the 40-pin design and 1 for the
// 84-pin one. The jedutil test tells the 40-pin entry by its count 8466, so a change of that
// number must be made there too.
const Example examples[] = {{"DEMO.PLD", ZEDRAX40_BINARY, 8466}, {"DEMO84.PLD", ZEDRAX84_BINARY, 33312}};

// Each example builds into DESIGN.jed beside it, which the strict reader takes and
// whose fuses are those of the J file of an interactive session.
TEST(ZedraxBuild, ExamplesGiveTheSessionsFuses) {
  for (const Example& e : examples) {
    SCOPED_TRACE(e.file);
    TempDir dir;
    write_file(dir.file(e.file), example(e.file));
    // With -q a successful build must print nothing at all, on either stream.
    CommandResult r = zedrax({"build", "-q", e.file}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    // The default output name swaps what follows the dot: DEMO.PLD gives DEMO.jed in the same
    // directory.
    std::string jed = dir.file(std::string(e.file).substr(0, std::string(e.file).find('.')) + ".jed");
    StrictJedec file = read_jedec_strictly(read_file(jed));
    // Stops here if the file is malformed, since the fuses read from it would mean nothing in the
    // comparisons below.
    ASSERT_EQ(file.problem, "");
    EXPECT_EQ(file.fuse_count, e.fuses);
    EXPECT_EQ(file.fuses, j_file_fuses(session_output(e.binary, dir.path(), e.file, "J")));
  }
}

// Every example with an expected standard file (written by the golden script from
// the JEDEC layout, independently of the program) builds into exactly those bytes.
TEST(ZedraxBuild, ExamplesBuildIntoTheirExpectedStandardFiles) {
  // Counts the examples really compared, for the check after the loop.
  int compared = 0;
  // Each entry is named after its example, so an entry DEMO stands for DEMO.PLD and must match the
  // DEMO.jed built from it.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ZEDRAX_SOURCE_DIR) + "/examples/expected")) {
    std::string name = entry.path().filename().string();
    std::string expected = read_file(entry.path().string() + "/standard.jed");
    // An entry without a standard.jed, or with an empty one, has nothing to compare and is passed
    // over.
    if (expected.empty()) continue;
    SCOPED_TRACE(name);
    TempDir dir;
    write_file(dir.file(name + ".PLD"), example(name + ".PLD"));
    CommandResult r = zedrax({"build", name + ".PLD"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file(name + ".jed")), expected);
    ++compared;
  }
  // Without this the test would pass when every entry was skipped.
  EXPECT_GT(compared, 0);
}

// jedutil takes the standard file of both devices; for the 40-pin device its binary
// is the one it makes of the program's own J file.
TEST(ZedraxBuild, JedutilConvertsTheStandardFiles) {
  if (!file_exists(jedutil)) GTEST_SKIP() << "jedutil (Debian mame-tools) is not installed";
  for (const Example& e : examples) {
    SCOPED_TRACE(e.file);
    TempDir dir;
    write_file(dir.file(e.file), example(e.file));
    ASSERT_EQ(zedrax({"build", e.file, "-o", "standard.jed"}, dir.path()).status, 0);
    CommandResult converted = run_command(jedutil, {"-convert", "standard.jed", "standard.bin"}, dir.path());
    EXPECT_EQ(converted.status, 0) << converted.out << converted.err;
    EXPECT_NE(converted.out.find("Total fuses = " + std::to_string(e.fuses)), std::string::npos) << converted.out;
    // Only the 40-pin example goes on to the comparison of binaries; for the 84-pin one the
    // conversion and its fuse total are the whole check.
    if (e.fuses != 8466) continue;
    write_file(dir.file("program.jed"), session_output(e.binary, dir.path(), e.file, "J"));
    ASSERT_EQ(run_command(jedutil, {"-convert", "program.jed", "program.bin"}, dir.path()).status, 0);
    // Two empty files would compare equal, so the binary must first be shown to hold something.
    EXPECT_FALSE(read_file(dir.file("standard.bin")).empty());
    EXPECT_EQ(read_file(dir.file("standard.bin")), read_file(dir.file("program.bin")));
  }
}

// Random designs, many in one call, each into its own file: the fuses of the J
// file that an interactive session of the same design writes. They rewrite
// outputs freely, which only a lenient build takes.
TEST(ZedraxBuild, RandomDesignsGiveTheSessionsFuses) {
  constexpr int designs = 25;
  for (const DeviceProfile* device : {&zedrax40_profile(), &zedrax84_profile()}) {
    SCOPED_TRACE(device->part_type);
    TempDir dir;
    // The design names are added to this one argument list in the loop, so a single call builds
    // all 25.
    std::vector<std::string> args{"build", "-q", "--lenient"};
    for (int n = 1; n <= designs; ++n) {
      Model model;
      std::string name = named("R", n) + ".PLD";
      // The seeds are fixed, 501 to 525 for each device, so a failing design comes out the same on
      // the next run.
      write_file(dir.file(name), design_file(part_header(*device), DesignMaker(*device, 500 + n).make(model)));
      args.push_back(name);
    }
    CommandResult r = zedrax(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (int n = 1; n <= designs; ++n) {
      std::string stem = named("R", n);
      auto run = std::make_unique<RunState>();
      // The answers name the design and the output file, ask for J, then leave. The output goes to
      // R<n>.LST-style names of its own, apart from the .jed files that the build has already
      // written.
      run_session(*device, dir.path(), stem + ".PLD\n" + stem + ".LST\nJ\nQ\nN\n", *run);
      StrictJedec file = read_jedec_strictly(read_file(dir.file(stem + ".jed")));
      ASSERT_EQ(file.problem, "") << stem;
      ASSERT_EQ(file.fuses, j_file_fuses(read_file(dir.file(stem + ".LST")))) << stem;
    }
  }
}

// The listing is byte for byte the output file of a session answering the same letters.
TEST(ZedraxBuild, ListingIsTheSessionsOutputFile) {
  struct Case {
    // A reference is enough because `examples` lives as long as the program.
    const Example& example;
    std::vector<std::string> options;
    // What the session is answered. Without --reports the build must write the listing of E, O, P
    // and J in that order; with it, the letters are taken in either case and in the order given,
    // so "jdEsc" matches JDESC.
    std::string letters;
  } cases[] = {
      {examples[0], {}, "EOPJ"},
      {examples[1], {}, "EOPJ"},
      {examples[0], {"--reports", "jdEsc"}, "JDESC"},
      {examples[1], {"--reports", "PT"}, "PT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.example.file) + " " + c.letters);
    TempDir dir;
    write_file(dir.file(c.example.file), example(c.example.file));
    std::vector<std::string> args{"build", c.example.file, "--listing", "build.lst"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    CommandResult r = zedrax(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string listing = read_file(dir.file("build.lst"));
    // The listing consists of whole 128-byte blocks, as the session's output file does.
    EXPECT_EQ(listing.size() % 128, 0u);
    EXPECT_EQ(listing, session_output(c.example.binary, dir.path(), c.example.file, c.letters));
  }
}

// Any directory, any length and case of name, any of the three line ends; "-o -"
// writes the same bytes to standard output.
TEST(ZedraxBuild, PathsLineEndsAndStandardOutput) {
  TempDir dir;
  std::string crlf = example("DEMO.PLD");
  write_file(dir.file("DEMO.PLD"), crlf);
  ASSERT_EQ(zedrax({"build", "DEMO.PLD"}, dir.path()).status, 0);
  std::string expected = read_file(dir.file("DEMO.jed"));
  std::filesystem::create_directory(dir.file("some designs"));
  for (const char* end : {"\n", "\r"}) {
    std::string text = crlf;
    // Turns each CR LF pair into the single character under test. `at` stays on the replaced
    // character, and the next search starts from there.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.replace(at, 2, end);
    // The two names differ only in their extension, lf or cr, so both designs build into the same
    // .jed path.
    std::string name = std::string("some designs/a rather long lower-case name.") + (end[0] == '\n' ? "lf" : "cr");
    write_file(dir.file(name), text);
    CommandResult r = zedrax({"build", name}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("some designs/a rather long lower-case name.jed")), expected) << name;
  }
  // Naming a design twice is fine here, since no output files can clash; its bytes simply appear
  // twice in a row.
  CommandResult out = zedrax({"build", "-o", "-", "DEMO.PLD", "DEMO.PLD"}, dir.path());
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, expected + expected);
}

// Usage errors and files that cannot be read or written: status 2, a message,
// and nothing new in the directory.
TEST(ZedraxBuild, UsageAndFileErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // a part of standard error
  } cases[] = {
      {{}, "zedrax: error: a subcommand is required: build, check, view, convert, sim, vectors"},
      {{"build"}, "zedrax build: error: DESIGN is required\nRun \"zedrax build --help\" for more information.\n"},
      {{"build", "-d", "DEMO.PLD"}, "zedrax build: error: --device: takes 40 or 84, not 'DEMO.PLD'\n"},
      {{"build", "-LEAD.PLD"}, "A file whose name begins with \"-\" goes after \"--\" or is written ./-LEAD.PLD\n"},
      {{"frobnicate", "DEMO.PLD"},
       "zedrax: error: 'frobnicate' is no subcommand; the subcommands are build, check, view, convert, sim, vectors, "
       "synth and equiv\n"
       "Run \"zedrax --help\" for more information.\n"},
      {{"build", "--frob", "DEMO.PLD"}, "zedrax build: error: unknown option '--frob'\n"},
      {{"--frob"}, "zedrax: error: unknown option '--frob'\n"},
      {{"build", "-o", "a.jed", "--output=b.jed", "DEMO.PLD"},
       "zedrax build: error: --output is given more than once; give it once\n"},
      {{"check", "-d", "40", "-d", "40", "DEMO.PLD"},
       "zedrax check: error: --device is given more than once; give it once\n"},
      {{"build", "DEMO.PLD", "-o"}, "zedrax build: error: --output needs a value (OUT.jed) after it\n"},
      {{"view", "DEMO.jed", "--design"}, "zedrax view: error: --design needs a value (DESIGN) after it\n"},
      {{"view", "DEMO.jed", "OTHER.jed"}, "zedrax view: error: unexpected argument 'OTHER.jed'\n"},
      {{"build", "-d", "50", "DEMO.PLD"}, "--device: takes 40 or 84, not '50'"},
      {{"build", "--reports", "EO", "DEMO.PLD"}, "--reports requires --listing"},
      {{"build", "--listing", "x.lst", "--reports", "EQ", "DEMO.PLD"},
       "--reports takes menu letters of EOPDSTJC, not 'Q'"},
      {{"build", "-o", "x.jed", "DEMO.PLD", "OTHER.PLD"},
       "-o names one file: with several designs use -o - or leave it out"},
      {{"build", "--listing", "x.lst", "DEMO.PLD", "OTHER.PLD"}, "--listing takes a single design"},
      {{"build", "DEMO.PLD", "OTHER.PLD", "./DEMO.txt"}, "DEMO.PLD and ./DEMO.txt would both be built into ./DEMO.jed"},
      {{"build", "-o", "-", "--listing", "-", "DEMO.PLD"}, "-o - and --listing - cannot both use standard output"},
      {{"build", "-o", "x", "--listing", "x", "DEMO.PLD"}, "-o and --listing name the same file"},
      {{"build", "-o", "x.jed", "--listing", "./x.jed", "DEMO.PLD"}, "-o and --listing name the same file"},
      {{"build", "--svg", "sub/../DEMO.jed", "DEMO.PLD"}, "--svg names the JEDEC file DEMO.jed"},
      {{"build", "-o", "LINKED.PLD", "--listing", "DEMO.PLD", "OTHER.PLD"}, "-o and --listing name the same file"},
      {{"build", "MISSING.PLD"}, "zedrax build: error: cannot read MISSING.PLD: No such file or directory\n"},
      {{"build", "sub"}, "zedrax build: error: cannot read sub: it is a directory\n"},
      {{"build", "-o", "DEMO.PLD", "DEMO.PLD"}, "refusing to overwrite the design file DEMO.PLD with DEMO.PLD"},
      {{"build", "--listing", "./DEMO.PLD", "DEMO.PLD"},
       "refusing to overwrite the design file DEMO.PLD with ./DEMO.PLD"},
      {{"build", "LINKED.PLD", "-o", "DEMO.PLD"}, "refusing to overwrite the design file LINKED.PLD with DEMO.PLD"},
      {{"build", "SELF.jed"}, "refusing to overwrite the design file SELF.jed with SELF.jed"},
      {{"build", "--test-vectors", "--vectors", "T.VEC", "DEMO.PLD", "-o", "T.VEC"},
       "refusing to overwrite the table file T.VEC with T.VEC"},
      {{"build", "--test-vectors", "--vectors", "T.VEC", "DEMO.PLD", "--listing", "./T.VEC"},
       "refusing to overwrite the table file T.VEC with ./T.VEC"},
      {{"build", "--test-vectors", "--vectors", "T.VEC", "DEMO.PLD", "--svg", "T.VEC"},
       "refusing to overwrite the table file T.VEC with T.VEC"},
      {{"build", "-o", "nowhere/x.jed", "DEMO.PLD"},
       "zedrax build: error: cannot write nowhere/x.jed: No such file or directory\n"},
      {{"build", "-o", "sub", "DEMO.PLD"}, "zedrax build: error: cannot write sub: Is a directory\n"},
      {{"build", "-o", "fifo", "DEMO.PLD"},
       "zedrax build: error: cannot write fifo: it is a FIFO that nothing reads\n"},
      {{"build", "-o", "RO.jed", "DEMO.PLD"}, "zedrax build: error: cannot write RO.jed: it is read-only\n"},
  };
  // Each case gets a fresh directory with the same contents, so none depends on what an earlier
  // one left.
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    TempDir dir;
    write_file(dir.file("DEMO.PLD"), example("DEMO.PLD"));
    write_file(dir.file("OTHER.PLD"), example("DEMO.PLD"));
    // A design whose default output name is its own name: building it would overwrite the source.
    write_file(dir.file("SELF.jed"), example("DEMO.PLD"));
    const std::string table = "CLK CLR EN A B C Q3 Q2 Q1 Q0 ZERO MAX S0 S1\nC 1 0 0 1 0 L L L L H L H L\n";
    write_file(dir.file("T.VEC"), table);
    write_file(dir.file("-LEAD.PLD"), example("DEMO.PLD"));
    std::filesystem::create_directory(dir.file("sub"));
    // A second name for the same file. The two paths differ as text, so the cases with LINKED.PLD
    // pass only if the files themselves are compared.
    std::filesystem::create_hard_link(dir.file("DEMO.PLD"), dir.file("LINKED.PLD"));
    // Nothing opens this FIFO for reading, which is what the case with "-o fifo" needs.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0666), 0);
    write_file(dir.file("RO.jed"), "kept");
    std::filesystem::permissions(dir.file("RO.jed"), std::filesystem::perms::owner_read);
    // Taken after the whole setup, so any difference later is something the command created or
    // removed, a leftover temporary included.
    std::vector<std::string> before = files_in(dir.path());
    CommandResult r = zedrax(c.args, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // This covers names only; the reads below check that the design, the read-only file and the
    // table kept their contents.
    EXPECT_EQ(files_in(dir.path()), before);
    EXPECT_EQ(read_file(dir.file("DEMO.PLD")), example("DEMO.PLD"));
    EXPECT_EQ(read_file(dir.file("RO.jed")), "kept");
    EXPECT_EQ(read_file(dir.file("T.VEC")), table);
  }
}

// An output that exists and is no ordinary file (a device such as /dev/null, a
// FIFO) is written in place, never replaced by a file; a name as long as the
// system allows gets its file although the temporary's name holds it too.
TEST(ZedraxBuild, OutputsInPlaceAndLongNames) {
  TempDir dir;
  write_file(dir.file("DEMO.PLD"), example("DEMO.PLD"));
  ASSERT_EQ(zedrax({"build", "DEMO.PLD"}, dir.path()).status, 0);
  std::string expected = read_file(dir.file("DEMO.jed"));

  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0666), 0);
  // O_NONBLOCK lets the read end open before there is a writer. It has to be open before the build
  // starts, because a FIFO that nothing reads is refused.
  int reader = ::open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  CommandResult r = zedrax({"build", "-o", "fifo", "DEMO.PLD"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // One byte longer than the expected file, so that surplus output would show in the comparison.
  std::string got(expected.size() + 1, '\0');
  // The build has already ended, so its output waited in the pipe's buffer; this works only while
  // the file fits in there.
  ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  EXPECT_EQ(got.substr(0, n > 0 ? n : 0), expected);
  EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));

  // With .PLD or .jed the name is 254 bytes, one below the usual limit of 255, so a temporary's
  // name cannot just be this one with a longer suffix.
  std::string stem(250, 'n');
  write_file(dir.file(stem + ".PLD"), example("DEMO.PLD"));
  r = zedrax({"build", stem + ".PLD"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file(stem + ".jed")), expected);
  // An exact list, so it also shows that no temporary file stays behind.
  EXPECT_EQ(files_in(dir.path()),
            (std::vector<std::string>{"DEMO.PLD", "DEMO.jed", "fifo", stem + ".PLD", stem + ".jed"}));
}

// A hangup that the caller ignores (nohup) stays ignored while an output is
// written: here the listing fills a FIFO that is not read until the signal came.
TEST(ZedraxBuild, IgnoredHangupStaysIgnored) {
  TempDir dir;
  write_file(dir.file("DEMO84.PLD"), example("DEMO84.PLD"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0666), 0);
  int reader = ::open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    // An ignored signal stays ignored across exec, whereas a handler would be reset to the
    // default; this is how nohup passes it on.
    std::signal(SIGHUP, SIG_IGN);
    int null = ::open("/dev/null", O_RDWR);
    // _exit leaves the child without running the test program's own exit handlers, and 127 makes a
    // failed setup differ from the status 0 expected below.
    if (null < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    ::execl(ZEDRAX_BINARY, ZEDRAX_BINARY, "build", "-q", "DEMO84.PLD", "--listing", "fifo", nullptr);
    ::_exit(127);
  }
  // Waits up to ten seconds for the first bytes, which show that the child is writing. As the
  // listing is larger than a default Linux pipe buffer of 65536 bytes, the child cannot finish
  // before this side reads, so the signal reaches it in the middle of the output.
  pollfd data{reader, POLLIN, 0};
  ASSERT_EQ(::poll(&data, 1, 10000), 1);
  ::kill(pid, SIGHUP);
  ::fcntl(reader, F_SETFL, 0);
  std::string listing;
  char block[4096];
  // Reads now block, so the loop ends when the child closes its end and read returns 0.
  for (ssize_t n; (n = ::read(reader, block, sizeof block)) > 0;) listing.append(block, static_cast<size_t>(n));
  ::close(reader);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child ended by the hangup would not count as exited, so this fails if the signal was no
  // longer ignored.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(listing.size() % 128, 0u);
  // Confirms what the timing rests on: a listing that fitted in the buffer could have been written
  // in full before the signal.
  EXPECT_GT(listing.size(), 65536u);
}

// Several designs: each one that compiles gets its file; the status is the worst.
TEST(ZedraxBuild, SeveralDesignsAndTheWorstStatus) {
  TempDir dir;
  write_file(dir.file("GOOD.PLD"), example("DEMO.PLD"));
  // The failing design comes first in the call, so GOOD.jed shows that the build goes on after an
  // error.
  write_file(dir.file("BAD.PLD"), "VQL57K09\r\n2\r\n3\r\n");
  // A design that does not compile must leave the output of an earlier build as it was.
  write_file(dir.file("BAD.jed"), "an older build");
  CommandResult r = zedrax({"build", "BAD.PLD", "GOOD.PLD"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_jedec_strictly(read_file(dir.file("GOOD.jed"))).problem, "");
  EXPECT_EQ(read_file(dir.file("BAD.jed")), "an older build");
  // The unreadable design gives 2, which outranks the 1 of the failed compile although a good
  // design follows it.
  EXPECT_EQ(zedrax({"build", "BAD.PLD", "MISSING.PLD", "GOOD.PLD"}, dir.path()).status, 2);
}

TEST(ZedraxBuild, HelpAndVersion) {
  TempDir dir;
  CommandResult version = zedrax({"--version"}, dir.path());
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(version.out.rfind("zedrax ", 0), 0u) << version.out;
  CommandResult help = zedrax({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("build"), std::string::npos);
  CommandResult build_help = zedrax({"build", "--help"}, dir.path());
  EXPECT_EQ(build_help.status, 0);
  for (const char* option : {"-d,--device", "-o,--output", "--listing", "--reports", "DESIGN"}) {
    EXPECT_NE(build_help.out.find(option), std::string::npos) << option;
  }
}

}  // namespace

// How zedrax build leaves its targets: all of a design's outputs or none, with
// the replaced files' permissions, nothing half-written whatever ends the run,
// and messages that say why a target could not be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/test_support.h"

namespace {

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int hidden_entries(const std::string& dir) {
  std::vector<std::string> names = entries(dir);
  return static_cast<int>(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }));
}

// A zedrax run started in `dir`: standard input empty, standard output a pipe of
// one page that the test reads (or not), standard error kept in a file.
class ZedraxRun {
 public:
  ZedraxRun(const std::vector<std::string>& args, const std::string& dir, const std::function<void()>& in_child = {},
            int input_fd = -1) {
    int out[2];
    if (::pipe(out) != 0) std::abort();
    ::fcntl(out[0], F_SETPIPE_SZ, 4096);
    pid_ = ::fork();
    if (pid_ == 0) {
      int in = input_fd >= 0 ? input_fd : ::open("/dev/null", O_RDONLY);
      int err = ::open(io_.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (in < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
      ::dup2(in, 0);
      ::dup2(out[1], 1);
      ::dup2(err, 2);
      ::close(out[0]);
      if (in_child) in_child();
      ::alarm(30);
      std::vector<char*> argv{const_cast<char*>(ZEDRAX_BINARY)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(ZEDRAX_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~ZedraxRun() {
    if (out_ >= 0) ::close(out_);
  }
  pid_t pid() const { return pid_; }
  int output() const { return out_; }

  // Reads standard output to its end and waits for the program: its wait status.
  int finish() {
    char block[4096];
    while (::read(out_, block, sizeof block) > 0) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return status;
  }
  std::string err() const { return read_file(io_.file("err")); }

 private:
  TempDir io_;
  pid_t pid_ = -1;
  int out_ = -1;
};

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
bool killed_by(int status, int signal_number) { return WIFSIGNALED(status) && WTERMSIG(status) == signal_number; }

// A size between the 40-pin example's JEDEC file and its listing of every
// report: the first output can be written, the second cannot.
long size_between_outputs(const std::string& dir) {
  CommandResult built =
      run_command(ZEDRAX_BINARY, {"build", "DEMO.PLD", "-o", "probe.jed", "--listing", "probe.lst"}, dir);
  EXPECT_EQ(built.status, 0) << built.err;
  long jedec = static_cast<long>(read_file(dir + "/probe.jed").size());
  long listing = static_cast<long>(read_file(dir + "/probe.lst").size());
  EXPECT_LT(jedec + 1024, listing);
  std::filesystem::remove(dir + "/probe.jed");
  std::filesystem::remove(dir + "/probe.lst");
  return jedec + 512;
}

// A replaced target keeps its mode, and its owner and group where the system
// lets the program set them (as root); a new file takes 0666 less the umask.
TEST(ZedraxOutputs, ReplacedTargetsKeepTheirPermissions) {
  struct Case {
    const char* name;
    mode_t mode;
    bool given_to_nobody;  // owner and group nobody:nogroup, which only root can set
  } cases[] = {
      {"private", 0600, false},
      {"group readable", 0640, false},
      {"executable", 0750, false},
      {"another user's", 0640, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("DEMO.PLD"), example("DEMO.PLD"));
    write_file(dir.file("DEMO.jed"), "old");
    ASSERT_EQ(::chmod(dir.file("DEMO.jed").c_str(), c.mode), 0);
    constexpr uid_t nobody = 65534;
    if (c.given_to_nobody && ::chown(dir.file("DEMO.jed").c_str(), nobody, nobody) != 0) {
      std::cout << "skipped \"" << c.name << "\": a file's owner can be changed only by root\n";
      continue;
    }
    struct stat before;
    ASSERT_EQ(::stat(dir.file("DEMO.jed").c_str(), &before), 0);
    CommandResult r = run_command(ZEDRAX_BINARY, {"build", "DEMO.PLD"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat after;
    ASSERT_EQ(::stat(dir.file("DEMO.jed").c_str(), &after), 0);
    EXPECT_NE(read_file(dir.file("DEMO.jed")), "old");
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
  }
  TempDir dir;
  write_file(dir.file("DEMO.PLD"), example("DEMO.PLD"));
  ZedraxRun fresh({"build", "DEMO.PLD"}, dir.path(), [] { ::umask(027); });
  ASSERT_TRUE(exited_with(fresh.finish(), 0)) << fresh.err();
  struct stat made;
  ASSERT_EQ(::stat(dir.file("DEMO.jed").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0640u);
}

// Every signal whose default ends the program, coming while the JEDEC file and
// the listing wait in their temporaries (the picture, written last to standard
// output, fills a pipe nobody reads): the program ends as the signal says, and
// the directory is as it was.
TEST(ZedraxOutputs, AnEndingSignalLeavesEveryTargetAsItWas) {
  const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,  SIGUSR2,
                         SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGRTMIN, SIGRTMIN + 3};
  for (int signal_number : signals) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    write_file(dir.file("DEMO84.PLD"), example("DEMO84.PLD"));
    write_file(dir.file("DEMO84.jed"), "old JEDEC file");
    std::vector<std::string> before = entries(dir.path());
    ZedraxRun run({"build", "-q", "DEMO84.PLD", "--listing", "DEMO84.LST", "--svg", "-"}, dir.path());
    pollfd data{run.output(), POLLIN, 0};
    ASSERT_EQ(::poll(&data, 1, 10000), 1);
    for (int wait = 0; wait < 1000 && hidden_entries(dir.path()) < 2; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(hidden_entries(dir.path()), 2) << "both temporaries are pending while the picture is written";
    ::kill(run.pid(), signal_number);
    int status = run.finish();
    EXPECT_TRUE(killed_by(status, signal_number)) << status;
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_TRUE(read_file(dir.file("DEMO84.jed")) == "old JEDEC file") << "the JEDEC file was replaced";
  }
}

// A file-size limit that the listing passes after the JEDEC file was written:
// refused with "File too large" when the program ignores the limit's signal,
// ended by that signal otherwise; either way both targets stay as they were
// and no temporary is left.
TEST(ZedraxOutputs, AFileTooLargeLeavesEveryTargetAsItWas) {
  TempDir dir;
  write_file(dir.file("DEMO.PLD"), example("DEMO.PLD"));
  long limit = size_between_outputs(dir.path());
  for (bool ignored : {true, false}) {
    SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ by default");
    write_file(dir.file("DEMO.jed"), "old JEDEC file");
    write_file(dir.file("DEMO.LST"), "old listing");
    std::vector<std::string> before = entries(dir.path());
    ZedraxRun run({"build", "DEMO.PLD", "--listing", "DEMO.LST"}, dir.path(), [limit, ignored] {
      struct rlimit size {};
      size.rlim_cur = size.rlim_max = static_cast<rlim_t>(limit);
      ::signal(SIGXFSZ, ignored ? SIG_IGN : SIG_DFL);
      if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(126);
    });
    int status = run.finish();
    if (ignored) {
      EXPECT_TRUE(exited_with(status, 2)) << status;
      EXPECT_EQ(run.err(), "zedrax build: error: cannot write DEMO.LST: " + std::string(std::strerror(EFBIG)) + "\n");
    } else {
      EXPECT_TRUE(killed_by(status, SIGXFSZ)) << status;
    }
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_TRUE(read_file(dir.file("DEMO.jed")) == "old JEDEC file") << "the JEDEC file was replaced";
    EXPECT_TRUE(read_file(dir.file("DEMO.LST")) == "old listing") << "the listing was replaced";
  }
}

// A refused write names its reason; a directory that refuses the new file is
// named, not the target, which may well be writable.
TEST(ZedraxOutputs, MessagesSayWhyATargetCannotBeWritten) {
  TempDir dir;
  write_file(dir.file("DEMO.PLD"), example("DEMO.PLD"));
  if (file_exists("/dev/full")) {
    CommandResult full = run_command(ZEDRAX_BINARY, {"build", "DEMO.PLD", "-o", "/dev/full"}, dir.path());
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "zedrax build: error: cannot write /dev/full: " + std::string(std::strerror(ENOSPC)) + "\n");
  }
  std::filesystem::create_directory(dir.file("locked"));
  write_file(dir.file("locked/w.jed"), "old");
  ASSERT_EQ(::chmod(dir.file("locked/w.jed").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.file("locked").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ::chmod(dir.file("DEMO.PLD").c_str(), 0644);
  const std::string& path = dir.path();
  std::optional<int> result = run_unprivileged([path] {
    CommandResult r = run_command(ZEDRAX_BINARY, {"build", "DEMO.PLD", "-o", "locked/w.jed"}, path);
    std::string expected =
        "zedrax build: error: cannot create a file in locked: " + std::string(std::strerror(EACCES)) + "\n";
    if (r.err != expected) std::fprintf(stderr, "got: %s", r.err.c_str());
    return r.status == 2 && r.err == expected ? 0 : 1;
  });
  ::chmod(dir.file("locked").c_str(), 0755);
  if (!result) GTEST_SKIP() << "no unprivileged process can be had here, so no directory refuses";
  EXPECT_EQ(*result, 0);
  EXPECT_EQ(read_file(dir.file("locked/w.jed")), "old");
}

// A design that is no regular file in a directory of files (standard input, a
// FIFO, anything under /dev or /proc) gives no name to derive the JEDEC file's
// from: -o must name it. So must a file that convert reads.
TEST(ZedraxOutputs, ADesignThatIsNoFileAmongFilesNeedsAnOutputName) {
  TempDir dir;
  write_file(dir.file("DEMO.PLD"), example("DEMO.PLD"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0666), 0);
  ASSERT_FALSE(file_exists("/dev/stdin.jed")) << "left by an earlier run";
  for (const char* design : {"/dev/stdin", "/proc/self/fd/0", "fifo"}) {
    SCOPED_TRACE(design);
    int input = ::open(dir.file("DEMO.PLD").c_str(), O_RDONLY);
    ZedraxRun run({"build", design}, dir.path(), {}, input);
    ::close(input);
    int status = run.finish();
    EXPECT_TRUE(exited_with(status, 2)) << status;
    EXPECT_EQ(run.err(), "zedrax build: error: " + std::string(design) +
                             " is not a regular file in a directory of files: name the JEDEC file with -o\n");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"DEMO.PLD", "fifo"}));
  }
  int listing = ::open(dir.file("DEMO.PLD").c_str(), O_RDONLY);
  ZedraxRun convert({"convert", "/dev/stdin"}, dir.path(), {}, listing);
  ::close(listing);
  EXPECT_TRUE(exited_with(convert.finish(), 2));
  EXPECT_EQ(convert.err(),
            "zedrax convert: error: /dev/stdin is not a regular file in a directory of files: name the standard file "
            "with -o\n");
  bool made_in_dev = file_exists("/dev/stdin.jed");
  if (made_in_dev) std::filesystem::remove("/dev/stdin.jed");
  EXPECT_FALSE(made_in_dev);

  int input = ::open(dir.file("DEMO.PLD").c_str(), O_RDONLY);
  ZedraxRun named({"build", "/dev/stdin", "-o", "OUT.jed"}, dir.path(), {}, input);
  ::close(input);
  ASSERT_TRUE(exited_with(named.finish(), 0)) << named.err();
  ASSERT_EQ(run_command(ZEDRAX_BINARY, {"build", "DEMO.PLD"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir.file("OUT.jed")), read_file(dir.file("DEMO.jed")));
}

}  // namespace

/*
 * Runs the programs under test and supplies their files. A program runs either as a child process,
 * with pipes, files or a terminal as its standard streams, or in-process through run_session. The
 * process runners share one pattern: create the descriptors, fork, close the ends that belong to
 * the other side, exchange data, then reap the child with wait_for. Closing those ends matters,
 * because a reader sees the end of a pipe only when no process holds its writing end. The rest
 * builds design text and finds the example designs.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <initializer_list>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "session/driver.h"

TempDir::TempDir() {
  // A writable array, because mkdtemp puts the chosen name in place of the X's.
  char pattern[] = "/tmp/zedrax-test-XXXXXX";
  char* made = ::mkdtemp(pattern);
  if (made == nullptr) std::abort();
  path_ = made;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The current directory belongs to the whole process, so it changes for all threads until the
// destructor restores it.
WorkingDirectory::WorkingDirectory(const std::string& dir) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

WorkingDirectory::~WorkingDirectory() { std::filesystem::current_path(previous_); }

std::string read_file(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened reads as empty; file_exists tells it from an empty file.
  if (f == nullptr) return bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

void write_file(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // A failed ASSERT returns from this function only: the caller goes on with the failure recorded.
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

bool file_exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void become_unprivileged() {
  constexpr uid_t nobody = 65534;
  // Groups go first and the user last, since after setuid the process no longer has the right to
  // change its groups. A process that is not root stays as it is. Failure ends the process, so
  // this belongs in a forked child.
  if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
    ::_exit(cannot_become_unprivileged);
  }
}

void limit_file_size(long bytes) {
  struct rlimit limit {};
  // The hard limit falls with the soft one, so an unprivileged process cannot raise it again. With
  // SIGXFSZ ignored, a write beyond the limit fails with an error instead of killing the process.
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(bytes);
  ::signal(SIGXFSZ, SIG_IGN);
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
}

std::optional<int> run_unprivileged(const std::function<int()>& body) {
  // The body runs in a child, so what it changes in memory, recorded test failures included, is
  // lost; only the low 8 bits of its result come back. _exit keeps the child from running the
  // parent's exit handlers or flushing its copied stdio buffers.
  pid_t pid = ::fork();
  if (pid == 0) {
    become_unprivileged();
    ::alarm(20);
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return std::nullopt;
  // A body that outlasts its 20 seconds dies of SIGALRM, which is 14 on Linux, and gives 128 + 14
  // = 142.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  // This exit status is reserved: a body returning it would look like one that could not run.
  if (WEXITSTATUS(status) == cannot_become_unprivileged) return std::nullopt;
  return WEXITSTATUS(status);
}

namespace {

// Feeds `input` to `in_fd` and collects `out_fd` until it closes, without deadlock.
std::string pump(int in_fd, int out_fd, const std::string& input) {
  std::string output;
  size_t written = 0;
  ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
  // With nothing to send, closing at once gives the child its end of input.
  if (input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  char buffer[65536];
  for (;;) {
    fd_set reads, writes;
    FD_ZERO(&reads);
    FD_ZERO(&writes);
    FD_SET(out_fd, &reads);
    if (in_fd >= 0) FD_SET(in_fd, &writes);
    int top = (in_fd > out_fd ? in_fd : out_fd) + 1;
    // Waiting on both directions at once is what prevents the deadlock: the child may stop reading
    // until its own output is taken.
    if (::select(top, &reads, &writes, nullptr, nullptr) < 0) break;
    if (in_fd >= 0 && FD_ISSET(in_fd, &writes)) {
      ssize_t n = ::write(in_fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // The pipe may take only part of the input, so `written` carries over to the next round. An
      // error here means that the child has stopped reading; the caller must have SIGPIPE ignored
      // for the write to return it.
      if (n < 0 || written == input.size()) {
        ::close(in_fd);
        in_fd = -1;
      }
    }
    if (FD_ISSET(out_fd, &reads)) {
      ssize_t n = ::read(out_fd, buffer, sizeof buffer);
      if (n <= 0) break;
      output.append(buffer, static_cast<size_t>(n));
    }
  }
  // The output can end before all the input was taken.
  if (in_fd >= 0) ::close(in_fd);
  return output;
}

// Starts `binary` in `dir` with the given descriptors as its standard input and
// output; `in_child` runs in its process first. A program that runs longer than
// 60 seconds is killed.
pid_t start_program(const std::string& binary, const std::string& dir, int in_fd, int out_fd,
                    std::initializer_list<int> close_in_child, const std::function<void()>& in_child = {}) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    // If the child kept the writing end of its own input pipe, it would never see that input end.
    for (int fd : close_in_child) ::close(fd);
    // Descriptors 0 and 1 are now the standard streams themselves and must stay open.
    if (in_fd > 1) ::close(in_fd);
    if (out_fd > 1) ::close(out_fd);
    // The directory changes before the exec, so a relative `binary` would be looked up from `dir`.
    // The alarm set below outlives the exec and so limits the program itself.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    if (in_child) in_child();
    ::alarm(60);
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Returns the raw wait status, to be taken apart with WIFEXITED and its relatives. wait4 reports
// the memory peak of this child alone, where getrusage would mix all children.
int wait_for(pid_t pid, long* max_rss_kb = nullptr) {
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  if (max_rss_kb != nullptr) *max_rss_kb = usage.ru_maxrss;
  return status;
}

}  // namespace

ProcessResult run_process(const std::string& binary, const std::string& dir, const std::string& input,
                          const std::function<void()>& in_child) {
  int to_child[2], from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) std::abort();
  pid_t pid = start_program(binary, dir, to_child[0], from_child[1], {to_child[1], from_child[0]}, in_child);
  ::close(to_child[0]);
  ::close(from_child[1]);
  ::signal(SIGPIPE, SIG_IGN);
  ProcessResult result;
  // The output is drained before the wait: a child blocked on a full pipe would never exit.
  result.output = pump(to_child[1], from_child[0], input);
  ::close(from_child[0]);
  result.status = wait_for(pid, &result.max_rss_kb);
  return result;
}

std::string run_binary(const std::string& binary, const std::string& dir, const std::string& input) {
  ProcessResult result = run_process(binary, dir, input);
  // A bad status is recorded as a failure, but the output is still returned for the caller's own
  // checks.
  EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << binary << " status " << result.status;
  return result.output;
}

namespace {

// Reads `fd` until `marker` has appeared `times` times in what it gave, or it ends.
std::string read_until_seen(int fd, const std::string& marker, int times) {
  std::string output;
  char buffer[4096];
  auto seen = [&] {
    int count = 0;
    // Counts over the whole output each time, so a marker split between two reads is found;
    // stepping by one also counts overlapping markers.
    for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) ++count;
    return count;
  };
  while (seen() < times) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    // A read may bring bytes beyond the last marker, and they are kept.
    output.append(buffer, static_cast<size_t>(n));
  }
  return output;
}

}  // namespace

int run_binary_losing_console(const std::string& binary, const std::string& dir, const std::string& before,
                              const std::string& marker, int times, const std::string& after) {
  int to_child[2], from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) std::abort();
  pid_t pid = start_program(binary, dir, to_child[0], from_child[1], {to_child[1], from_child[0]});
  ::close(to_child[0]);
  ::close(from_child[1]);
  ::signal(SIGPIPE, SIG_IGN);
  // `before` is written whole before any output is read, so it must fit in the pipe along with
  // what the program takes meanwhile.
  if (::write(to_child[1], before.data(), before.size()) != static_cast<ssize_t>(before.size())) std::abort();
  // The marker shows that the program has got this far; only then does its console go away, and
  // `after` drives it into writing to a pipe without a reader.
  read_until_seen(from_child[0], marker, times);
  ::close(from_child[0]);
  if (::write(to_child[1], after.data(), after.size()) != static_cast<ssize_t>(after.size())) std::abort();
  ::close(to_child[1]);
  return wait_for(pid);
}

ProcessResult run_binary_interrupted(const std::string& binary, const std::string& dir, const std::string& before,
                                     const std::string& marker, int times, int signal_number) {
  int to_child[2], from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) std::abort();
  pid_t pid = start_program(binary, dir, to_child[0], from_child[1], {to_child[1], from_child[0]});
  ::close(to_child[0]);
  ::close(from_child[1]);
  if (::write(to_child[1], before.data(), before.size()) != static_cast<ssize_t>(before.size())) std::abort();
  ProcessResult result;
  // The input pipe stays open until the output has ended, so the program meets the signal and not
  // an end of input.
  result.output = read_until_seen(from_child[0], marker, times);
  ::kill(pid, signal_number);
  // The empty marker matches at every position and at the end, so 10 bytes count as 11; that stays
  // below 1 << 30 for ordinary output, and the read goes on to its end.
  result.output += read_until_seen(from_child[0], "", 1 << 30);  // whatever else comes before the end
  ::close(from_child[0]);
  ::close(to_child[1]);
  result.status = wait_for(pid, &result.max_rss_kb);
  return result;
}

int run_binary_into_closed_pipe(const std::string& binary, const std::string& dir, const std::string& input) {
  TempDir io;
  // Input from a file needs no feeding, so the parent can simply wait.
  write_file(io.file("stdin"), input);
  int in_fd = ::open(io.file("stdin").c_str(), O_RDONLY);
  int out[2];
  if (in_fd < 0 || ::pipe(out) != 0) std::abort();
  ::close(out[0]);
  pid_t pid = start_program(binary, dir, in_fd, out[1], {});
  ::close(in_fd);
  ::close(out[1]);
  return wait_for(pid);
}

std::optional<std::string> run_binary_on_terminal(const std::string& binary, const std::string& dir,
                                                  const std::string& typed) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return std::nullopt;
  int terminal = -1;
  // The terminal side can be opened only after grantpt and unlockpt. O_NOCTTY keeps it from
  // becoming the test's controlling terminal.
  if (::grantpt(master) == 0 && ::unlockpt(master) == 0) terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  if (terminal < 0) {
    ::close(master);
    return std::nullopt;
  }
  int out[2];
  if (::pipe(out) != 0) std::abort();
  pid_t pid = start_program(binary, dir, terminal, out[1], {master, out[0]});
  ::close(terminal);
  ::close(out[1]);
  // The terminal's echo goes back to the master side; nobody needs it, but it
  // must be drained so that the program never blocks on it.
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  if (::write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) std::abort();
  std::string output;
  char buffer[4096];
  for (;;) {
    char echo[4096];
    while (::read(master, echo, sizeof echo) > 0) {
    }
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  // The master side closes only after the program has ended, as closing it earlier would hang up
  // its terminal.
  int status = wait_for(pid);
  ::close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << binary << " status " << status;
  return output;
}

namespace {

// Starts `binary` with `args` in `dir`: standard input empty, standard output
// `out_fd` (or the file `out` of `io` when negative), standard error the file
// `err`; `other_end` (when not negative) closed in the child.
pid_t start_command(const std::string& binary, const std::vector<std::string>& args, const std::string& dir,
                    const TempDir& io, int out_fd, int other_end) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // A copy of the reading end left in the child would keep the pipe alive after the parent
    // closes its own.
    if (other_end >= 0) ::close(other_end);
    int in = ::open("/dev/null", O_RDONLY);
    int out = out_fd >= 0 ? out_fd : ::open(io.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(io.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // execv wants pointers to non-const characters but does not change them; the list must end
    // with a null pointer.
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

CommandResult finished_command(pid_t pid, const TempDir& io, std::string out) {
  CommandResult result;
  // The error file is complete only once the child has exited, so the wait comes before the read.
  // A child killed by a signal gets status -1.
  int status = wait_for(pid, &result.max_rss_kb);
  result.out = std::move(out);
  result.err = read_file(io.file("err"));
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace

CommandResult run_command(const std::string& binary, const std::vector<std::string>& args, const std::string& dir) {
  TempDir io;
  pid_t pid = start_command(binary, args, dir, io, -1, -1);
  CommandResult result = finished_command(pid, io, "");
  result.out = read_file(io.file("out"));
  return result;
}

CommandResult run_command_for_early_reader(const std::string& binary, const std::vector<std::string>& args,
                                           const std::string& dir, EarlyReader reader) {
  TempDir io;
  int out[2];
  if (::pipe(out) != 0) std::abort();
  // Closed before the start, the reading end is gone before the first write.
  if (reader == EarlyReader::closes_at_once) ::close(out[0]);
  // With closes_at_once the reading end is already closed here, so the child has none to close.
  pid_t pid = start_command(binary, args, dir, io, out[1], reader == EarlyReader::reads_a_line ? out[0] : -1);
  ::close(out[1]);
  std::string line;
  // Reading byte by byte stops exactly after the first line end; if the output ends sooner, the
  // line is what came.
  if (reader == EarlyReader::reads_a_line) {
    char c = 0;
    while (line.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) line += c;
    ::close(out[0]);
  }
  return finished_command(pid, io, line);
}

std::string run_session(const DeviceProfile& device, const std::string& dir, const std::string& input, RunState& run) {
  TempDir io;
  write_file(io.file("stdin"), input);
  int in_fd = ::open(io.file("stdin").c_str(), O_RDONLY);
  int out_fd = ::open(io.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string here = std::filesystem::current_path();
  // The program resolves its file names against the current directory, so the whole test process
  // moves to `dir` for the run.
  std::filesystem::current_path(dir);
  {
    auto streams = std::make_unique<Streams>();
    setup_streams(*streams, in_fd, out_fd);
    run_assembler(device, *streams, run);
    // Both files are closed before returning, because callers read the output file's bytes next.
    close_stream(streams->design_file);
    close_stream(streams->output_file);
  }
  std::filesystem::current_path(here);
  ::close(in_fd);
  ::close(out_fd);
  return read_file(io.file("stdout"));
}

std::string design_file(const std::string& family_and_part, const std::string& body) {
  return family_and_part + " TEST DESIGN\r\nSECOND LINE\r\nTITLE LINE\r\nFOURTH LINE\r\n" + body;
}

std::string numbered_pins(int count) {
  std::string text;
  for (int pin = 1; pin <= count; ++pin) {
    char name[16];
    std::snprintf(name, sizeof name, "N%02d", pin);
    text += name;
    // Ten names to a line; the check for the last pin ends a shorter line too, so 84 pins give
    // eight full lines and one of four.
    text += (pin % 10 == 0 || pin == count) ? "\r\n" : " ";
  }
  return text;
}

std::string pin_list(const std::string* names, int count) {
  std::string text, line;
  for (int i = 0; i < count; ++i) {
    // Lines hold at most 79 characters, counting the joining blank: after 75 characters a 3-letter
    // name still fits (75 + 1 + 3 = 79), a 4-letter one starts a new line. A name is never split.
    if (!line.empty() && line.size() + 1 + names[i].size() > 79) {
      text += line + "\r\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += names[i];
  }
  if (!line.empty()) text += line + "\r\n";
  return text;
}

std::string without_kinds_note(const std::string& standard_file) {
  std::string file = standard_file;
  size_t note = file.find("N OUTPUT SETS:");
  // Erases from the note's N through its CR LF, the + 2.
  if (note != std::string::npos) file.erase(note, file.find("\r\n", note) + 2 - note);
  size_t stx = file.find('\x02');
  size_t etx = file.find('\x03');
  // The transmission checksum covers STX through ETX, both included, so removing the note changes
  // it. The low 16 bits replace the four digits after ETX: a sum of 0x12345 is written "2345". The
  // file must hold both marks.
  unsigned sum = 0;
  for (size_t i = stx; i <= etx; ++i) sum += static_cast<unsigned char>(file[i]);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04X", sum & 0xFFFFu);
  return file.replace(etx + 1, 4, digits);
}

CommandResult zedrax(const std::vector<std::string>& args, const std::string& dir) {
  return run_command(ZEDRAX_BINARY, args, dir);
}

std::string example(const std::string& name) { return read_file(std::string(ZEDRAX_SOURCE_DIR) + "/examples/" + name); }

std::vector<std::string> example_designs() {
  std::vector<std::string> names;
  // The directory gives its entries in no fixed order, and the extension must match in upper case.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ZEDRAX_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() == ".PLD") names.push_back(entry.path().filename().string());
  }
  return names;
}

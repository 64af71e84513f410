#include "base/platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

extern char** environ;  // NOLINT(readability-redundant-declaration): not every C library declares it

void prepare_standard_streams() {
  // A console that has gone away makes a write fail, which ends the run quietly
  // with status 0, instead of killing the program.
  std::signal(SIGPIPE, SIG_IGN);
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

bool list_working_directory(void (*visit)(const char* name, void* context), void* context) {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return false;
  while (dirent* e = ::readdir(dir)) visit(e->d_name, context);
  ::closedir(dir);
  return true;
}

int open_regular_file(const char* name, FileIdentity& identity) {
  // Without O_NONBLOCK a FIFO would hang the open; a regular file ignores the flag.
  int fd = ::open(name, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  return fd;
}

bool identify_entry(const char* name, FileIdentity& identity, bool& directory) {
  struct stat st;
  if (::stat(name, &st) != 0) return false;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  directory = S_ISDIR(st.st_mode);
  return true;
}

bool remove_entry(const char* name) { return ::unlink(name) == 0 || errno == ENOENT; }

int create_new_file(const char* name) { return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666); }

// --- Interrupted sessions -----------------------------------------------------------

namespace {

// The handler notes the signal and nothing more (all that is async-signal-safe
// to do to the program's state); the console calls below act on it.
volatile std::sig_atomic_t caught_signal = 0;
int watched_input = -1;
int watched_output = -1;
void (*run_before_ending)() = nullptr;
sigset_t interrupting;

extern "C" void note_signal(int signal_number) { caught_signal = signal_number; }

// Runs the caller's last step and ends the program by the signal's default action.
[[noreturn, gnu::cold, gnu::noinline]] void end_by(int signal_number) {
  run_before_ending();
  std::signal(signal_number, SIG_DFL);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signal_number);
  std::raise(signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just, nullptr);
  ::_exit(128 + signal_number);  // not reached: the signal ends the program
}

// Only a watched console's calls act: caught_signal is set only once the console is watched.
void act_on_caught_signal() {
  if (caught_signal != 0) [[unlikely]]
    end_by(caught_signal);
}

// Waits until the console input has bytes or an interrupting signal comes. The
// signals are held from the test of the flag until pselect lets them in, so
// that one coming just before the wait cannot be missed by it.
void wait_for_console_input(int fd) {
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &interrupting, &before);
  if (caught_signal == 0 && fd < FD_SETSIZE) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    ::pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &before);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  act_on_caught_signal();
}

}  // namespace

void end_on_interrupt(int console_in, int console_out, void (*before_ending)()) {
  watched_input = console_in;
  watched_output = console_out;
  run_before_ending = before_ending;
  sigemptyset(&interrupting);
  struct sigaction action {};
  action.sa_handler = note_signal;  // no SA_RESTART: a console read or write that waits returns at once
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction earlier;
    // A signal the caller ignores (nohup's SIGHUP, SIGINT of a background job) stays ignored.
    if (::sigaction(signal_number, nullptr, &earlier) != 0 || earlier.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &action, nullptr);
    sigaddset(&interrupting, signal_number);
  }
}

long long file_size(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

long read_some(int fd, void* bytes, int count) {
  bool console = fd >= 0 && fd == watched_input;
  if (console) wait_for_console_input(fd);
  for (;;) {
    ssize_t n = ::read(fd, bytes, static_cast<size_t>(count));
    if (console) act_on_caught_signal();
    if (n >= 0 || errno != EINTR) return n;
  }
}

void close_descriptor(int fd) { ::close(fd); }

#ifdef __EMSCRIPTEN__
// The WebAssembly build's file system opens the file's name again for dup(),
// with the flags it was opened with, which fails for a file that mkstemp made
// (O_EXCL): a second stream on the same file instead.
EM_JS(int, duplicate_stream, (int fd), {
  const stream = FS.getStream(fd);
  return stream ? FS.createStream(stream).fd : -1;
});
int duplicate_descriptor(int fd) { return duplicate_stream(fd); }
#else
int duplicate_descriptor(int fd) { return ::dup(fd); }
#endif

// --- Files by path ------------------------------------------------------------------

const char* const path_separators = "/";

namespace {

// The temporaries being written, removed by the handler of a signal that ends
// the program. A slot's path is complete whenever it is marked in use: slots
// change only while those signals are held.
constexpr int pending_slots = 8;
char pending_temporary[pending_slots][4096];
volatile std::sig_atomic_t pending[pending_slots];

// Every signal whose default action ends the process (KILL and STOP cannot be caught).
const int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

struct sigaction earlier_action[NSIG];
sigset_t watched;

// Removes every pending temporary, then lets the signal do what it did before
// (by default end the process, so the exit status is the signal's). Only
// async-signal-safe calls: unlink, sigaction, raise.
extern "C" void remove_pending_and_die(int signal_number) {
  for (int slot = 0; slot < pending_slots; ++slot) {
    if (pending[slot]) ::unlink(pending_temporary[slot]);
  }
  ::sigaction(signal_number, &earlier_action[signal_number], nullptr);
  std::raise(signal_number);  // delivered once the handler returns
}

void watch(int signal_number) {
  struct sigaction action {};
  action.sa_handler = remove_pending_and_die;
  sigemptyset(&action.sa_mask);
  if (::sigaction(signal_number, nullptr, &earlier_action[signal_number]) != 0) return;
  // A signal the caller ignores (nohup's SIGHUP, SIGINT of a background job) stays ignored.
  if (earlier_action[signal_number].sa_handler == SIG_IGN) return;
  ::sigaction(signal_number, &action, nullptr);
  sigaddset(&watched, signal_number);
}

void watch_for_ending_signals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  sigemptyset(&watched);
  for (int signal_number : ending_signals) watch(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) watch(signal_number);
}

// Holds the watched signals for its lifetime, so that the pending slots and the
// files they name change together.
class HeldSignals {
 public:
  HeldSignals() { ::sigprocmask(SIG_BLOCK, &watched, &before_); }
  ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

bool remember_pending(const std::string& path) {
  if (path.size() >= sizeof pending_temporary[0]) return false;
  for (int slot = 0; slot < pending_slots; ++slot) {
    if (pending[slot]) continue;
    std::memcpy(pending_temporary[slot], path.c_str(), path.size() + 1);
    pending[slot] = 1;
    return true;
  }
  return false;
}

void forget_pending(const std::string& path) {
  for (int slot = 0; slot < pending_slots; ++slot) {
    if (pending[slot] && path == pending_temporary[slot]) pending[slot] = 0;
  }
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An existing target that is no regular file, opened for writing in place; a
// FIFO without a reader is refused rather than waited on.
bool open_in_place(const std::string& target, PendingFile& file, std::string& error) {
  file.fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK);
  if (file.fd < 0) {
    error =
        "cannot write " + target + ": " + (errno == ENXIO ? "it is a FIFO that nothing reads" : std::strerror(errno));
    return false;
  }
  ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
  return true;
}

mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The replaced target's owner and group where the system allows (all of it for
// root, the group for an owner in it), then its mode, which a change of owner
// may have cut.
void take_over_attributes(int fd, const struct stat& replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
  ::fchmod(fd, replaced.st_mode & 07777);
}

// Errors of making a file that are the directory's doing, not the target's.
bool directory_refuses(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

void sync_directory(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems refuse it for a directory; nothing more can be done then
  ::close(fd);
}

int refused_write_error = 0;

}  // namespace

long write_some(int fd, const void* bytes, int count) {
  for (;;) {
    ssize_t n = ::write(fd, bytes, static_cast<size_t>(count));
    if (fd == watched_output) act_on_caught_signal();
    if (n >= 0) return n;
    if (errno != EINTR) {
      refused_write_error = errno;
      return n;
    }
  }
}

std::string write_refusal() { return refused_write_error != 0 ? std::strerror(refused_write_error) : "a write failed"; }

bool reader_has_gone() { return refused_write_error == EPIPE; }

bool standard_output_reader_gone() {
  struct stat s {};
  if (::fstat(standard_output, &s) != 0 || !S_ISFIFO(s.st_mode)) return false;
  // The writing end of a pipe without readers polls as an error condition.
  pollfd p{standard_output, POLLOUT, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}

int open_for_reading(const std::string& path, std::string& error) {
  // Without O_NONBLOCK a FIFO would hang the open; a regular file ignores the flag.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

namespace {

// /dev, what lies under it, and any directory on the file system mounted there.
bool is_device_directory(const std::string& place, const struct stat& directory) {
  char* resolved = ::realpath(place.c_str(), nullptr);
  if (resolved == nullptr) return false;
  std::string real = resolved;
  std::free(resolved);
  if (real == "/dev" || real.rfind("/dev/", 0) == 0) return true;
  struct stat devices, root;
  return ::stat("/dev", &devices) == 0 && ::stat("/", &root) == 0 && devices.st_dev != root.st_dev &&
         directory.st_dev == devices.st_dev;
}

// /proc/self/fd and the like, also reached through /dev/fd.
bool is_system_directory([[maybe_unused]] const std::string& place) {
#ifdef __linux__
  struct statfs system;
  constexpr long proc_file_system = 0x9fa0, sys_file_system = 0x62656572;
  return ::statfs(place.c_str(), &system) == 0 &&
         (system.f_type == proc_file_system || system.f_type == sys_file_system);
#else
  return false;
#endif
}

}  // namespace

bool is_file_among_files(const std::string& path) {
  struct stat file, directory;
  if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
  std::string place = directory_of(path);
  return ::stat(place.c_str(), &directory) == 0 && !is_device_directory(place, directory) &&
         !is_system_directory(place);
}

void hold_closed_standard_streams() {
  // open() takes the lowest free descriptor, so each closed one is filled in turn.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDONLY);
  }
}

bool begin_file(const std::string& target, PendingFile& file, std::string& error) {
  watch_for_ending_signals();
  file = PendingFile{target, "", -1};
  struct stat replaced;
  bool replacing = ::stat(target.c_str(), &replaced) == 0;
  if (replacing) {
    if (!S_ISREG(replaced.st_mode)) return open_in_place(target, file, error);
    // access() lets root write any file: one without a write permission counts as read-only for root too.
    if ((replaced.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      error = "cannot write " + target + ": it is read-only";
      return false;
    }
  }
  std::string directory = directory_of(target);
  std::string pattern = directory + "/." + temporary_name_part(base_name_of(target)) + ".XXXXXX";
  HeldSignals held;
  file.fd = ::mkstemp(pattern.data());
  if (file.fd < 0) {
    int refusal = errno;
    error = (directory_refuses(refusal) ? "cannot create a file in " + directory : "cannot write " + target) + ": " +
            std::strerror(refusal);
    return false;
  }
  if (!remember_pending(pattern)) {
    ::close(file.fd);
    ::unlink(pattern.c_str());
    file.fd = -1;
    error = "cannot write " + target + ": " + std::strerror(ENAMETOOLONG);
    return false;
  }
  file.temporary = pattern;
  if (replacing) {
    take_over_attributes(file.fd, replaced);
  } else {
    ::fchmod(file.fd, new_file_mode());
  }
  return true;
}

bool complete_file(PendingFile& file, std::string& error) {
  bool synced = file.fd < 0 || file.temporary.empty() || ::fsync(file.fd) == 0;
  int refusal = errno;
  bool closed = file.fd < 0 || ::close(file.fd) == 0;
  if (synced && !closed) refusal = errno;
  file.fd = -1;
  if (synced && closed) return true;
  error = std::strerror(refusal);
  return false;
}

bool commit_files(std::vector<PendingFile>& files, std::string& error) {
  HeldSignals held;
  std::vector<std::string> directories;
  for (PendingFile& file : files) {
    if (file.temporary.empty()) continue;
    if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
      error = "cannot write " + file.target + ": " + std::strerror(errno);
      for (PendingFile& left : files) discard_file(left);
      return false;
    }
    forget_pending(file.temporary);
    file.temporary.clear();
    directories.push_back(directory_of(file.target));
  }
  std::sort(directories.begin(), directories.end());
  directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
  for (const std::string& directory : directories) sync_directory(directory);
  return true;
}

void discard_file(PendingFile& file) {
  if (file.fd >= 0) close_descriptor(file.fd);
  file.fd = -1;
  if (file.temporary.empty()) return;
  HeldSignals held;
  ::unlink(file.temporary.c_str());
  forget_pending(file.temporary);
  file.temporary.clear();
}

// --- Other programs -----------------------------------------------------------------

ProgramRun run_program(const std::vector<std::string>& command, const std::string& log) {
  ProgramRun run;
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int refused = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (refused != 0) {
    run.not_found = refused == ENOENT;
    run.error = std::strerror(refused);
    return run;
  }
  run.started = true;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      run.error = std::strerror(errno);
      return run;
    }
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

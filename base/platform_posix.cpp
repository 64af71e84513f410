#include "base/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void prepare_standard_streams() {
  // A console that has gone away makes a write fail, which ends the run quietly
  // with status 0, instead of killing the program.
  std::signal(SIGPIPE, SIG_IGN);
}

namespace {

extern "C" void exit_quietly(int) { ::_exit(0); }

}  // namespace

void end_quietly_when_reader_goes() { std::signal(SIGPIPE, exit_quietly); }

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

long read_some(int fd, void* bytes, int count) {
  for (;;) {
    ssize_t n = ::read(fd, bytes, static_cast<size_t>(count));
    if (n >= 0 || errno != EINTR) return n;
  }
}

long long file_size(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

long write_some(int fd, const void* bytes, int count) {
  for (;;) {
    ssize_t n = ::write(fd, bytes, static_cast<size_t>(count));
    if (n >= 0 || errno != EINTR) return n;
  }
}

void close_descriptor(int fd) { ::close(fd); }

// --- Files by path ------------------------------------------------------------------

const char* const path_separators = "/";

namespace {

// The temporary file being written, removed by the handler of an interrupting
// signal. One output is pending at a time: each is committed before the next begins.
char pending_temporary[4096];
volatile std::sig_atomic_t pending = 0;

extern "C" void remove_pending_and_die(int signal_number) {
  if (pending) ::unlink(pending_temporary);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void watch_for_interrupts() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // A signal the caller ignores (nohup's SIGHUP, SIGINT of a background job) stays ignored.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    if (std::signal(signal_number, remove_pending_and_die) == SIG_IGN) std::signal(signal_number, SIG_IGN);
  }
}

void remember_pending(const std::string& path) {
  pending = 0;
  if (path.size() >= sizeof pending_temporary) return;
  std::memcpy(pending_temporary, path.c_str(), path.size() + 1);
  pending = 1;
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
    error = errno == ENXIO ? "it is a FIFO that nothing reads" : std::strerror(errno);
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

}  // namespace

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

int open_discarding_output() { return ::open("/dev/null", O_WRONLY); }

void hold_closed_standard_streams() {
  // open() takes the lowest free descriptor, so each closed one is filled in turn.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDONLY);
  }
}

bool begin_file(const std::string& target, PendingFile& file, std::string& error) {
  watch_for_interrupts();
  file = PendingFile{target, "", -1};
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return open_in_place(target, file, error);
    // access() lets root write any file: one without a write permission counts as read-only for root too.
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      error = "it is read-only";
      return false;
    }
  }
  std::string pattern = directory_of(target) + "/." + temporary_name_part(base_name_of(target)) + ".XXXXXX";
  file.fd = ::mkstemp(pattern.data());
  if (file.fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  file.temporary = pattern;
  remember_pending(file.temporary);
  ::fchmod(file.fd, new_file_mode());
  return true;
}

bool commit_file(PendingFile& file, std::string& error) {
  bool closed = file.fd < 0 || ::close(file.fd) == 0;
  file.fd = -1;
  if (file.temporary.empty()) {
    if (!closed) error = std::strerror(errno);
    return closed;
  }
  if (!closed || ::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(file.temporary.c_str());
    pending = 0;
    return false;
  }
  pending = 0;
  return true;
}

void discard_file(PendingFile& file) {
  if (file.fd >= 0) close_descriptor(file.fd);
  file.fd = -1;
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  pending = 0;
}

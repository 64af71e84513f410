/*
 * Opens design files by path and writes outputs in two stages: begin_file creates a temporary
 * file, the caller fills it, and commit_file renames it or discard_file removes it. The
 * temporary's name is also kept in static storage, where the signal handler can find it, so a
 * second begin_file must wait until the first output is finished.
 */
#include "control/path_files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file being written, removed by the handler of an interrupting
// signal. One output is pending at a time: each is committed before the next begins.
char pending_temporary[4096];
volatile std::sig_atomic_t pending = 0;

extern "C" void remove_pending_and_die(int signal_number) {
  if (pending) ::unlink(pending_temporary);
  // Restoring the default action and raising the signal again makes the process end by that
  // signal, as its parent would expect.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void watch_for_interrupts() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, remove_pending_and_die);
}

void remember_pending(const std::string& path) {
  // The flag is down while the name is copied, so a signal handled meanwhile does not unlink a
  // partial name.
  pending = 0;
  if (path.size() >= sizeof pending_temporary) return;
  std::memcpy(pending_temporary, path.c_str(), path.size() + 1);
  pending = 1;
}

// "out/a.jed" gives "out", "/a.jed" gives "/" and "a.jed" gives ".".
std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t new_file_mode() {
  // The mask can be read only by setting it, so it is zero for a moment and then put back. A mask
  // of 022 gives mode 0644, where mkstemp alone would leave 0600.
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

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int open_discarding_output() { return ::open("/dev/null", O_WRONLY); }

bool write_bytes(int fd, const std::string& bytes) {
  constexpr size_t chunk = 1 << 20;
  const char* at = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // A write may take fewer bytes than asked, so the loop advances by what was taken. Zero counts
    // as failure, or the loop might never end.
    long n = write_some(fd, at, static_cast<int>(left < chunk ? left : chunk));
    if (n <= 0) return false;
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool begin_file(const std::string& target, PendingFile& file, std::string& error) {
  watch_for_interrupts();
  file.target = target;
  // The same directory keeps the rename within one file system. For "out/a.jed" the pattern is
  // "out/.a.jed.XXXXXX", and mkstemp replaces the X's in place.
  std::string pattern = directory_of(target) + "/." + base_name_of(target) + ".XXXXXX";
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
  // A negative fd means that the writer has already closed the file, and only the rename is left.
  bool closed = file.fd < 0 || ::close(file.fd) == 0;
  file.fd = -1;
  if (!closed || ::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    // The reason is taken before the unlink, which could overwrite errno.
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

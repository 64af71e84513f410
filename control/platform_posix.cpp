#include "control/platform.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

long read_some(int fd, void* bytes, int count) {
  for (;;) {
    ssize_t n = ::read(fd, bytes, static_cast<size_t>(count));
    if (n >= 0 || errno != EINTR) return n;
  }
}

long write_some(int fd, const void* bytes, int count) {
  for (;;) {
    ssize_t n = ::write(fd, bytes, static_cast<size_t>(count));
    if (n >= 0 || errno != EINTR) return n;
  }
}

void close_descriptor(int fd) { ::close(fd); }

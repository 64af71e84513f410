#include "control/files.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_name_char(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::strchr("$%'-_@~`!(){}^#&", c) != nullptr && c != 0;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool same_ignoring_case(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (upper(*a) != upper(*b)) return false;
  }
  return *a == *b;
}

// The directory entry that a name designates: exact spelling first, else the
// first case-insensitive match in byte order. False when there is none.
bool find_entry(const FileName& name, char (&entry)[256]) {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* e = ::readdir(dir)) {
    if (!same_ignoring_case(e->d_name, name.text)) continue;
    if (std::strcmp(e->d_name, name.text) == 0) {
      std::strcpy(entry, e->d_name);
      found = true;
      break;
    }
    if (!found || std::strcmp(e->d_name, entry) < 0) {
      std::strcpy(entry, e->d_name);
      found = true;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

FileName parse_file_name(const char typed[20]) {
  int end = 20;
  while (end > 0 && typed[end - 1] == ' ') --end;
  int i = 0;
  if (end >= 2 && upper(typed[0]) >= 'A' && upper(typed[0]) <= 'Z' && typed[1] == ':') i = 2;
  auto name_char_at = [&](int at) { return at < end && is_name_char(static_cast<unsigned char>(typed[at])); };
  FileName name;
  for (; name_char_at(i); ++i) {
    if (name.length < 8) name.text[name.length++] = typed[i];
  }
  if (name.length == 0) return name;
  if (i < end && typed[i] == '.') {
    int extension = 0;
    for (++i; name_char_at(i); ++i, ++extension) {
      if (extension == 0) name.text[name.length++] = '.';
      if (extension < 3) name.text[name.length++] = typed[i];
    }
  }
  name.text[name.length] = 0;
  return name;
}

int open_design_file(Streams& streams, const char typed[20]) {
  FileName name = parse_file_name(typed);
  char entry[256];
  if (name.length == 0 || !find_entry(name, entry)) return 1;
  // Without O_NONBLOCK a FIFO would hang the open; a regular file ignores the flag.
  int fd = ::open(entry, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return 1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 1;
  }
  attach_stream(streams.design_file, fd);
  std::strcpy(streams.design_identity.entry_name, entry);
  streams.design_identity.device = st.st_dev;
  streams.design_identity.inode = st.st_ino;
  return 0;
}

int create_output_file(Streams& streams, const char typed[20]) {
  FileName name = parse_file_name(typed);
  if (name.length == 0) return 1;
  char entry[256];
  if (find_entry(name, entry)) {
    const OpenFileIdentity& design = streams.design_identity;
    if (std::strcmp(entry, design.entry_name) == 0) return 1;
    struct stat st;
    if (::stat(entry, &st) == 0) {
      if (S_ISDIR(st.st_mode)) return 1;
      if (st.st_dev == design.device && st.st_ino == design.inode) return 1;
    }
    // A delete the system refuses leaves the old entry standing, and whatever it
    // is (a link, a FIFO) must not receive the reports.
    if (::unlink(entry) != 0 && errno != ENOENT) return 1;
  }
  // Created exclusively and never through a link: a name that exists again at
  // this moment fails the same way.
  int fd = ::open(name.text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0) return 1;
  attach_stream(streams.output_file, fd);
  return 0;
}

int close_file(InputStream& stream) { return close_stream(stream) ? 0 : 1; }

int close_file(OutputStream& stream) { return close_stream(stream) ? 0 : 1; }

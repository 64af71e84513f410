#include "cli/path_io.h"

#include <algorithm>

#include "base/platform.h"

bool read_whole_file(const std::string& path, size_t limit, FileBytes& bytes, std::string& error) {
  bool standard = path == "-";
  int fd = standard ? standard_input : open_for_reading(path, error);
  if (fd < 0) return false;
  error.clear();
  // Room for the whole file and one byte more, so that the read that finds the
  // end finds it without growing the buffer; a file of unknown size, or one
  // that grows meanwhile, doubles it.
  long long known = file_size(fd);
  size_t capacity = known >= 0 && static_cast<unsigned long long>(known) <= limit ? static_cast<size_t>(known) + 1 : 65536;
  bytes.data.reset(new char[capacity]);
  bytes.size = 0;
  long got;
  do {
    if (bytes.size == capacity) {
      std::unique_ptr<char[]> larger(new char[2 * capacity]);
      std::copy(bytes.data.get(), bytes.data.get() + bytes.size, larger.get());
      bytes.data = std::move(larger);
      capacity *= 2;
    }
    size_t room = std::min<size_t>(capacity - bytes.size, size_t{1} << 30);
    got = read_some(fd, bytes.data.get() + bytes.size, static_cast<int>(room));
    if (got > 0) bytes.size += static_cast<size_t>(got);
  } while (got > 0 && bytes.size <= limit);
  if (!standard) close_descriptor(fd);
  if (got < 0) error = "a read failed";
  if (bytes.size > limit) error = "it is larger than " + std::to_string(limit) + " bytes";
  return error.empty();
}

bool read_whole_file(const std::string& path, size_t limit, std::string& bytes, std::string& error) {
  FileBytes file;
  if (!read_whole_file(path, limit, file, error)) return false;
  bytes.assign(file.text());
  return true;
}

bool write_output(const std::string& target, bool write_closes, const std::function<bool(int fd)>& write,
                  std::string& error) {
  if (target == "-") {
    if (write(standard_output)) return true;
    error = "cannot write to standard output";
    return false;
  }
  PendingFile file;
  std::string why;
  if (!begin_file(target, file, why)) {
    error = "cannot write " + target + ": " + why;
    return false;
  }
  bool written = write(file.fd);
  if (write_closes) file.fd = -1;
  if (!written) {
    discard_file(file);
    error = "cannot write " + target + ": a write failed";
    return false;
  }
  if (!commit_file(file, why)) {
    error = "cannot write " + target + ": " + why;
    return false;
  }
  return true;
}

#include "cli/path_io.h"

#include "base/platform.h"

bool read_whole_file(const std::string& path, size_t limit, std::string& bytes, std::string& error) {
  bool standard = path == "-";
  int fd = standard ? standard_input : open_for_reading(path, error);
  if (fd < 0) return false;
  bytes.clear();
  error.clear();
  char block[65536];
  long got;
  while ((got = read_some(fd, block, sizeof block)) > 0 && bytes.size() <= limit) {
    bytes.append(block, static_cast<size_t>(got));
  }
  if (!standard) close_descriptor(fd);
  if (got < 0) error = "a read failed";
  if (bytes.size() > limit) error = "it is larger than " + std::to_string(limit) + " bytes";
  return error.empty();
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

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

namespace {

// Writes one output to its pending file, which stays in `files` for the commit or the discard.
bool write_pending(const Output& output, std::vector<PendingFile>& files, std::string& error) {
  files.emplace_back();
  PendingFile& file = files.back();
  if (!begin_file(output.target, file, error)) return false;
  // A writer that closes its descriptor gets a second one, so that the file can
  // still be put on the disk afterwards.
  int given = output.write_closes ? duplicate_descriptor(file.fd) : file.fd;
  std::string why;
  if (given < 0) {
    why = "no file descriptor is left";
  } else if (!output.write(given)) {
    why = write_refusal();
  } else if (complete_file(file, why)) {
    return true;
  }
  error = "cannot write " + output.target + ": " + why;
  return false;
}

}  // namespace

bool write_outputs(const std::vector<Output>& outputs, std::string& error) {
  std::vector<PendingFile> files;
  files.reserve(outputs.size());
  for (const Output& output : outputs) {
    bool written = output.target == "-" ? output.write(standard_output) : write_pending(output, files, error);
    if (written) continue;
    // Worded as the program's other refused writes to standard output.
    if (output.target == "-") error = "cannot write to standard output";
    for (PendingFile& file : files) discard_file(file);
    return false;
  }
  return commit_files(files, error);
}

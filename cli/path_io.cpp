#include "cli/path_io.h"

#include <algorithm>

#include "base/platform.h"

namespace {

// What stopped a read: nothing, a refused open (the system's reason), a refused read, or the limit.
enum class ReadEnd { whole, not_opened, refused, too_large };

ReadEnd read_bytes(const std::string& path, size_t limit, FileBytes& bytes, std::string& why) {
  bool standard = path == "-";
  int fd = standard ? standard_input : open_for_reading(path, why);
  if (fd < 0) return ReadEnd::not_opened;
  // Room for the whole file and one byte more, so that the read that finds the
  // end finds it without growing the buffer; a file of unknown size, or one
  // that grows meanwhile, doubles it.
  long long known = file_size(fd);
  // A file known to be too large is refused before a byte of it is read.
  if (known >= 0 && static_cast<unsigned long long>(known) > limit) {
    if (!standard) close_descriptor(fd);
    return ReadEnd::too_large;
  }
  size_t capacity =
      known >= 0 && static_cast<unsigned long long>(known) <= limit ? static_cast<size_t>(known) + 1 : 65536;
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
  if (bytes.size > limit) return ReadEnd::too_large;
  return got < 0 ? ReadEnd::refused : ReadEnd::whole;
}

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

bool write_all(const std::vector<Output>& outputs, std::string& error) {
  std::vector<PendingFile> files;
  files.reserve(outputs.size());
  for (const Output& output : outputs) {
    // A reader of standard output that has gone (a pipe into `head`) took what
    // it wanted: the run goes on and the other outputs are still committed.
    bool written =
        output.target == "-" ? output.write(standard_output) || reader_has_gone() : write_pending(output, files, error);
    if (written) continue;
    // Worded as the program's other refused writes to standard output.
    if (output.target == "-") error = "cannot write to standard output";
    for (PendingFile& file : files) discard_file(file);
    return false;
  }
  return commit_files(files, error);
}

}  // namespace

bool read_whole_file(const std::string& path, size_t limit, FileBytes& bytes, Diagnostics& found) {
  std::string why;
  switch (read_bytes(path, limit, bytes, why)) {
    case ReadEnd::whole: return true;
    case ReadEnd::not_opened:
      found.push_back({.kind = DiagnosticKind::file_unreadable, .facts = {.text = path, .other = why}});
      break;
    case ReadEnd::refused: found.push_back({.kind = DiagnosticKind::file_read_refused, .facts = {.text = path}}); break;
    case ReadEnd::too_large:
      found.push_back(
          {.kind = DiagnosticKind::file_too_large, .facts = {.text = path, .numbers = {static_cast<long>(limit)}}});
      break;
  }
  return false;
}

bool read_whole_file(const std::string& path, size_t limit, std::string& bytes, Diagnostics& found) {
  FileBytes file;
  if (!read_whole_file(path, limit, file, found)) return false;
  bytes.assign(file.text());
  return true;
}

bool write_outputs(const std::vector<Output>& outputs, Diagnostics& found) {
  std::string error;
  if (write_all(outputs, error)) return true;
  found.push_back({.kind = DiagnosticKind::output_unwritable, .facts = {.text = error}});
  return false;
}

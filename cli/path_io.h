#pragma once
// Whole files by path for the command-line program: reading one at once, and
// writing an output either to standard output ("-") or under a temporary name
// that becomes the target once everything is written.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A file's bytes in memory of their own, read straight into it: a table file of
// many vectors is megabytes, and copying or clearing them first costs as much
// as reading a vector.
struct FileBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view text() const { return {data.get(), size}; }
};

// The file at `path`, or standard input for "-". False, with `error` saying
// why, when the file cannot be opened or read, or holds more than `limit` bytes.
bool read_whole_file(const std::string& path, size_t limit, FileBytes& bytes, std::string& error);
bool read_whole_file(const std::string& path, size_t limit, std::string& bytes, std::string& error);

// Writes one output through `write`; `write_closes`: the writer closes the
// descriptor it is given. False, with `error` a complete message ("cannot write
// OUT: why"), when it cannot be written.
bool write_output(const std::string& target, bool write_closes, const std::function<bool(int fd)>& write,
                  std::string& error);

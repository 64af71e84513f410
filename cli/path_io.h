#pragma once
// Whole files by path for the command-line program: reading one at once, and
// writing a design's outputs, each either to standard output ("-") or under a
// temporary name, all of which become their targets once everything is written.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/diagnostic.h"

// A file's bytes in memory of their own, read straight into it: a table file of
// many vectors is megabytes, and copying or clearing them first costs as much
// as reading a vector.
struct FileBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view text() const { return {data.get(), size}; }
};

// The file at `path`, or standard input for "-". False, with a diagnostic in
// `found`, when the file cannot be opened or read, or holds more than `limit` bytes.
bool read_whole_file(const std::string& path, size_t limit, FileBytes& bytes, Diagnostics& found);
bool read_whole_file(const std::string& path, size_t limit, std::string& bytes, Diagnostics& found);

// One output: its target ("-" for standard output), and what writes it to a
// descriptor, false when a write is refused; `write_closes`: the writer closes
// the descriptor it is given.
struct Output {
  std::string target;
  bool write_closes = false;
  std::function<bool(int fd)> write;
};

// Writes the outputs in order and then makes every file its target, so that a
// failure leaves each target as it was (but for standard output and a device
// or FIFO written in place, which cannot wait). False, with a diagnostic in
// `found`, when one cannot be written.
bool write_outputs(const std::vector<Output>& outputs, Diagnostics& found);

#include "cli/written_lines.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "base/platform.h"
#include "cli/written_place.h"
#include "design/design_error.h"
#include "records/console.h"
#include "records/record_end.h"

namespace {

constexpr size_t width = 512;
// Of a line not kept, the loader's stored form depends on the first 80 columns only.
constexpr size_t stored_columns = 80;

std::string without_trailing_blanks(const char* line) {
  std::string text(line, width);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Calls visit(number, text) for each line with its line end, from 1, and
// returns the count and what came after the last line end. `text` is the line
// blank-filled to the width.
int each_line(const std::string& path, const std::function<void(int, const char*)>& visit, std::string& unended) {
  std::string ignored;
  int fd = open_for_reading(path, ignored);
  if (fd < 0) return 0;
  auto streams = std::make_unique<Streams>();
  setup_streams(*streams, -1, -1);
  attach_stream(streams->design_file, fd);
  std::string line(width, ' ');
  int count = 0;
  try {
    while (read_design_line(*streams, line.data(), static_cast<int>(width)) == LineRead::line)
      visit(++count, line.data());
    // At the end of the file the buffer holds what came after the last line end.
    unended = without_trailing_blanks(line.data());
  } catch (const RecordEnd&) {
  }
  close_stream(streams->design_file);
  return count;
}

}  // namespace

const std::string& WrittenLines::line(int number) const {
  static const std::string none;
  if (number >= 1 && number <= static_cast<int>(kept.size())) return kept[number - 1];
  if (number == count + 1) return unended;
  auto found = named.find(number);
  return found != named.end() ? found->second : none;
}

long WrittenLines::stored_chars_from(int number) const {
  long stored = unkept_stored_chars;
  for (int n = std::max(number, 1); n <= static_cast<int>(kept.size()); ++n) stored += stored_length(kept[n - 1]);
  return stored;
}

WrittenLines read_written_lines(const std::string& path, const DesignText& stored) {
  int kept_lines = header_line_count + stored.line_count + 1;
  WrittenLines written;
  written.count = each_line(
      path,
      [&](int number, const char* text) {
        if (number <= kept_lines) {
          written.kept.push_back(without_trailing_blanks(text));
        } else {
          written.unkept_stored_chars += stored_length(std::string_view(text, stored_columns));
        }
      },
      written.unended);
  return written;
}

void add_named_lines(const std::string& path, const std::vector<int>& numbers, WrittenLines& lines) {
  auto wanted = [&](int number) {
    return number > static_cast<int>(lines.kept.size()) && number <= lines.count &&
           std::find(numbers.begin(), numbers.end(), number) != numbers.end();
  };
  if (std::none_of(numbers.begin(), numbers.end(), wanted)) return;
  std::string unended;
  each_line(
      path,
      [&](int number, const char* text) {
        if (wanted(number)) lines.named[number] = without_trailing_blanks(text);
      },
      unended);
}

#include "cli/text_check.h"

#include <vector>

#include "base/platform.h"

namespace {

constexpr unsigned char ctrl_z = 26;
constexpr size_t kept_line = 512;

bool is_text_control(unsigned char c) { return c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Reads the file byte by byte through a block: the line and column of each byte
// as the programs end lines (CR LF and CR FF are one line end).
class TextScan {
 public:
  // False when the byte is no text.
  bool take(unsigned char c) {
    bool pair = after_cr_ && (c == '\n' || c == '\f');
    after_cr_ = c == '\r';
    if (ended_ ? c != ctrl_z && c != 0 : c < 32 && !is_text_control(c) && c != ctrl_z) {
      at_.byte = c;
      at_.after_end = ended_;
      at_.column = static_cast<int>(at_.line_bytes.size()) + 1;
      keep(c);
      return false;
    }
    ended_ = ended_ || c == ctrl_z;
    ++at_.offset;
    if (pair) return true;
    if (c == '\r' || c == '\n' || c == '\f') {
      ++at_.line;
      at_.line_bytes.clear();
    } else {
      keep(c);
    }
    return true;
  }
  // The rest of the line that holds the byte found, to show it. False at its end.
  bool show(unsigned char c) {
    if (c == '\r' || c == '\n' || c == '\f') return false;
    keep(c);
    return true;
  }
  const NotText& found() const { return at_; }

 private:
  void keep(unsigned char c) {
    if (at_.line_bytes.size() < kept_line) at_.line_bytes += static_cast<char>(c);
  }
  NotText at_{0, 1, 0, 0, false, {}};
  bool after_cr_ = false;
  bool ended_ = false;  // a Ctrl-Z has ended the text
};

}  // namespace

std::optional<NotText> find_non_text(const std::string& path) {
  std::string ignored;
  int fd = open_for_reading(path, ignored);
  if (fd < 0) return std::nullopt;
  TextScan scan;
  bool found = false;
  bool shown = false;
  std::vector<unsigned char> block(65536);
  long n;
  while (!shown && (n = read_some(fd, block.data(), static_cast<int>(block.size()))) > 0) {
    for (long i = 0; i < n && !shown; ++i) {
      if (found) {
        shown = !scan.show(block[i]);
      } else {
        found = !scan.take(block[i]);
      }
    }
  }
  close_descriptor(fd);
  if (!found) return std::nullopt;
  return scan.found();
}

std::optional<NotText> find_non_text_in(std::string_view bytes) {
  TextScan scan;
  size_t i = 0;
  while (i < bytes.size() && scan.take(static_cast<unsigned char>(bytes[i]))) ++i;
  if (i == bytes.size()) return std::nullopt;
  while (++i < bytes.size() && scan.show(static_cast<unsigned char>(bytes[i]))) {
  }
  return scan.found();
}

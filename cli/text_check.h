#pragma once
// Whether a design file is text at all. The programs read any bytes, skipping
// NULs and taking other control characters as symbol characters, so a file
// that is no design (a binary, a JEDEC file with its STX) would give a
// screenful of misleading messages; zedrax refuses it with one.

#include <optional>
#include <string>
#include <string_view>

// The first byte that no text holds: a NUL or a control character other than
// TAB, CR, LF and form feed (which end or separate lines as the programs read
// them), or anything but Ctrl-Z and NUL after the Ctrl-Z that ends the text.
struct NotText {
  long offset = 0;  // from 0
  int line = 0;     // from 1, lines ended as the programs end them
  int column = 0;   // the byte's column in that line, from 1
  unsigned char byte = 0;
  bool after_end = false;  // the byte follows the Ctrl-Z that ends the text
  std::string line_bytes;  // that line's bytes as they stand, up to 512
};

// Empty when the file is text (or cannot be read: reading it reports that).
std::optional<NotText> find_non_text(const std::string& path);
// The same for bytes already read.
std::optional<NotText> find_non_text_in(std::string_view bytes);

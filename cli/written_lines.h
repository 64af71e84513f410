#pragma once
// A design file's lines as written, read with the programs' own line ends (the
// record layer's), for messages that show a line and for what the loader leaves
// out of the stored text. The file is streamed: only the lines a message can
// name are kept, so that a file of any length takes the same memory.

#include <map>
#include <string>
#include <vector>

#include "design/design_text.h"

struct WrittenLines {
  std::vector<std::string> kept;     // lines 1 to kept.size()
  std::map<int, std::string> named;  // later lines, read again by number
  int count = 0;                     // every line with its line end, from the first header line on
  std::string unended;               // text after the last line end, which the programs never read
  long unkept_stored_chars = 0;      // what the loader would store of the lines not kept

  // Line `number` (from 1), when it is kept or named, the unended text as line
  // count + 1; empty otherwise.
  const std::string& line(int number) const;

  // What the loader would store of lines `number` to `count`, for a `number`
  // at most one past the kept lines (see stored_length).
  long stored_chars_from(int number) const;
};

// The lines of the file at `path`, each at most 512 characters, trailing blanks
// dropped. Kept are the header lines, the lines of the stored text `stored` and
// the first line after it (where a message about what was not stored points);
// the rest are counted. A file that cannot be read, or a read error, ends the list.
WrittenLines read_written_lines(const std::string& path, const DesignText& stored);

// Reads the file again for those of `numbers` that lie beyond the kept lines,
// so that a message can show any line it names.
void add_named_lines(const std::string& path, const std::vector<int>& numbers, WrittenLines& lines);

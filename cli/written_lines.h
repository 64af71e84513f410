#pragma once
// A design file's lines as written, read with the programs' own line ends (the
// record layer's), for messages that show a line and for what the loader leaves
// out of the stored text.

#include <string>
#include <vector>

struct WrittenLines {
  std::vector<std::string> lines;  // every line with its line end, from the first header line on
  std::string unended;             // text after the last line end, which the programs never read
};

// The lines of the file at `path`, each at most 512 characters, trailing blanks
// dropped. A file that cannot be read, or a read error, ends the list.
WrittenLines read_written_lines(const std::string& path);

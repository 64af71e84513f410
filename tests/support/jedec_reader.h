#pragma once
// Reading JEDEC files back in the tests: a strict reader of the standard file,
// and the fuse lines of the programs' own J file.

#include <string>
#include <vector>

struct StrictJedec {
  std::string problem;             // empty when the file passed every check
  std::string note;                // the opening field: the text between STX and the first "*"
  std::vector<std::string> notes;  // the text of each N field, after "N "
  int pins = 0;                    // QP
  long fuse_count = 0;             // QF
  int security = -1;               // G
  int default_state = -1;          // F
  std::vector<int> fuses;          // by address: 0 or 1
};

// Checks STX and ETX framing, CR LF line ends, QF before any L field, every fuse
// set exactly once, the C field and the transmission checksum, and no field it
// does not know.
StrictJedec read_jedec_strictly(const std::string& bytes);

// The fuses of the "L" lines of a J file (in an output file or on the console),
// by address; -1 for an address no line set. Empty when no line was found.
std::vector<int> j_file_fuses(const std::string& bytes);

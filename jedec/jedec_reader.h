#pragma once
// Reads a JEDEC fuse file back into the fuse map of its device: either the file
// the interactive programs write (in an output file after its page eject and with
// its padding, or as shown on the console) or a standard JEDEC transmission
// (STX, fields, ETX and the transmission checksum).

#include <string>
#include <string_view>

#include "fuses/fuse_map.h"

enum class JedecForm { program_file, standard_file };

struct JedecContents {
  const DeviceProfile* device = nullptr;
  JedecForm form = JedecForm::standard_file;
  FuseMap fuses{};        // output_sets hold the bypass cells where the file has them
  bool security = false;  // the security fuse (G1)
  bool holds_bypass_cells = false;
  std::string header_line;  // the programs' J file: the design's first header line as it holds it
};

// What is wrong with a file: the line of the file (from 1; 0 for the file as a
// whole) and a plain description.
struct JedecError {
  int line = 0;
  std::string message;
};

struct JedecRead {
  bool ok = false;
  JedecContents contents;
  JedecError error;
};

// What a file written from this compiled map holds: the map with the bypass
// cells only where the device's file has them.
JedecContents compiled_contents(const DeviceProfile& device, const FuseMap& map, bool security);

// Reads `bytes`. With a device given the file must be for it; without one the
// device follows from the file's fuse count (QF) or, failing that, from its last fuse.
JedecRead read_jedec(std::string_view bytes, const DeviceProfile* device);

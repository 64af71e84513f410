#pragma once
// A JEDEC file named by a path, for the command-line program's view and
// convert: read whole, and the design whose pin list names its fuses compiled
// for its device.

#include <string>

#include "cli/diagnostic.h"
#include "cli/path_compile.h"
#include "compiler/design_state.h"
#include "jedec/jedec_reader.h"

// A standard JEDEC file of either device, or an output file holding every
// report, is well under 1 MiB; anything much larger is no such file.
inline constexpr size_t largest_jedec_file = 16 << 20;

struct JedecFileRead {
  bool ok = false;
  bool unreadable = false;  // the file could not be read at all
  JedecContents contents;
  std::string bytes;  // the file as read, for the test vectors it may hold
  Diagnostics found;  // why it was not read
};

// Reads the file at `path` for `device`, or for the device of its fuse count when it is null.
JedecFileRead read_jedec_file(const std::string& path, const DeviceProfile* device);

enum class FileDesignStatus {
  same_fuses,
  other_fuses,   // compiled, to other fuses than the file holds
  design_error,  // `found` holds the design's diagnostics
  unusable,      // unreadable or for the other device; `found` says why
};

struct FileDesign {
  FileDesignStatus status = FileDesignStatus::same_fuses;
  Diagnostics found;
};

// Compiles `design` for the device of `contents`, read from `file` (`forced`:
// the device asked for), into `run`, and compares its fuses with the file's.
FileDesign compile_design_for_file(const std::string& design, const DeviceProfile* forced, const std::string& file,
                                   const JedecContents& contents, Streams& streams, DesignState& run);

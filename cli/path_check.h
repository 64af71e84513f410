#pragma once
// A design file compiled and checked, for zedrax's build and check: the compile
// of compile_design_path and, when the design compiled, the design check's
// warnings, found from the compiler's record of what it read.

#include <string>
#include <vector>

#include "cli/design_check.h"
#include "cli/path_compile.h"
#include "cli/written_lines.h"

struct CheckedCompile {
  PathCompile compile;
  // For a compiled design every warning; for a design error after loading, the
  // warnings on what the loader left out, which often explain the error.
  std::vector<DesignWarning> warnings;
  WrittenLines lines;  // the design file's lines as written, for the messages
};

// A lenient check takes a design whose text was cut where the equations may
// stand as compiled, as the interactive programs do, with the finding of the
// lines left out.
CheckedCompile compile_and_check(const std::string& path, const DeviceProfile* forced, const Strictness& strictness,
                                 Streams& streams, DesignState& run);

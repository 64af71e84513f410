#pragma once
// The design check: what a design compiles to where that differs from what its
// text seems to say. It reads the compiler's own record of what it read, the
// loaded design and the design file's lines as written, and finds every place
// where the compiler passed over text, stopped early or overwrote its own work,
// none of which the compiler itself reports.

#include <string>
#include <vector>

#include "cli/diagnostic.h"
#include "cli/findings.h"
#include "cli/written_lines.h"
#include "compiler/compile_record.h"
#include "compiler/design_state.h"

// How a build takes the findings.
struct Strictness {
  bool lenient = false;  // departures are warnings: the fuse map the interactive programs build
  bool werror = false;   // warnings stop the build as errors do
  bool notes = false;    // say where the interactive programs report an error also when that is the next line
};

// How `finding` is reported under `strictness`.
// A pin list that runs into the equations: the design-file line of it that
// holds fewer names than every other full line (a name left out in the middle;
// 0 when no one line does), and the names before the first that an operator
// follows (the equations' first output).
struct ShortPinList {
  int line = 0;
  int names = 0;
};
ShortPinList short_pin_list(const DeviceProfile& device, const DesignText& text);

DiagnosticSeverity reported_severity(const DesignWarning& finding, const Strictness& strictness);

// True when a finding stops the build under `strictness`: the design is not built.
bool stops_build(const std::vector<DesignWarning>& findings, const Strictness& strictness);

// Every finding for a design that loaded and compiled without an error, in
// line order.
std::vector<DesignWarning> check_design(const DeviceProfile& device, const DesignState& run,
                                        const CompileRecord& record, const WrittenLines& lines);

// What the loader left out of the stored text: lines cut at the column limit,
// lines beyond the stored limits, a last line without a line end. Part of
// check_design, and on its own for a design that ends with an error, which
// such a loss often explains.
std::vector<DesignWarning> check_loaded_text(const DesignText& text, const WrittenLines& lines);

// Which limit of the stored text a design passes, and by how much: the lines
// or the stored characters of its whole body against the limit.
WarningFacts stored_limit_facts(const DesignText& text, const WrittenLines& lines);

// The product terms counted for an output pair: both of its outputs' equations.
struct PairUsage {
  int first_pin;
  int second_pin;
  int used;
};

// Every output pair of the device, in row order.
std::vector<PairUsage> pair_usage(const DeviceProfile& device, const DesignState& run);

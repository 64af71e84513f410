#pragma once
// zedrax's words for what it reports: each diagnostic (cli/diagnostic.h), each
// design error, each warning and each end of the record layer is worded here,
// by its kind from its facts, so that one condition reads the same wherever it
// is reported.
// (The interactive programs word the same errors as their own records, in
// session/error_records.h.)

#include <string>

#include "cli/diagnostic.h"
#include "cli/findings.h"
#include "cli/text_check.h"
#include "compiler/design_state.h"
#include "design/design_error.h"
#include "records/record_end.h"
#include "sim/test_generation.h"

// What a design error means. `device` is the device compiled for, null when
// the part type names none.
std::string error_message(const DesignError& error, const DeviceProfile* device, const DesignState& run);

// The words that every message of a kind holds, as the guide quotes them.
const char* warning_stem(WarningKind kind);

// Where in the stored text a design error's message stands: its symbol, or
// where the likely cause that the message names stands.
TextPlace error_stored_place(const DesignError& error, const DesignState& run);

// What a finding says; `device` and `run` word the error inside a compilation_ended.
std::string warning_message(const DesignWarning& warning, const DeviceProfile* device, const DesignState& run);

// The stored text's limit passed, for a design whose equations it cuts.
std::string text_cut_message(const WarningFacts& limit, int last_line_read);

// Which read or write failed and why: "a read of the design file was refused: Input/output error".
std::string record_end_message(const RecordEnd& end);

// What is wrong with a JEDEC file.
std::string jedec_error_message(const JedecError& error);

// A design file's first byte that no text holds, and why it cannot be one.
std::string not_text_message(const NotText& at, const char* holder = "a design file");

// The lines after a command-line error: how to name a file that begins with
// "-", and where to read more.
std::string dash_name_hint(const std::string& name);
std::string help_hint(const std::string& command);

// What a diagnostic says, from its kind and facts.
std::string diagnostic_message(const Diagnostic& diagnostic);

// What zedrax vectors reports of the tests it made for `map`: how many faults
// they detect, and each fault that some levels would show and they do not.
std::string test_report(const DeviceProfile& device, const FuseMap& map, const PinTable& pins,
                        const GeneratedTests& tests);

// The fault list of zedrax vectors --faults, for scripts: one fault a line,
// "CLASS REASON KIND ROW COLUMN PIN", rows and columns counted from 0 as the
// fuse plot counts them, 0 in the fields a kind has none of (docs/language.md).
std::string fault_list(const GeneratedTests& tests);

// What synthesis refuses (cli/wording_synth.cpp).
std::string synth_error_message(const SynthError& error);

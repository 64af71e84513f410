#pragma once
// A design's function table run on a fuse map, for zedrax's sim and build:
// the table read from the design file or from a file of its own, run on the
// device model, and its faults, mismatches and warnings as diagnostics, each
// at its line of the file the table stands in.

#include <memory>
#include <string>
#include <vector>

#include "cli/diagnostic.h"
#include "cli/jedec_file.h"
#include "cli/path_io.h"
#include "compiler/design_state.h"
#include "sim/table_run.h"

struct TableCheck {
  std::string path;       // the file the table stands in
  FileBytes file;         // that file's bytes
  std::string_view text;  // ... as text
  FunctionTable table;
  std::unique_ptr<SimModel> model = std::make_unique<SimModel>();
  TableRun run;
  std::vector<TableWarning> warnings;
};

enum class TableLoad { loaded, faulty, unreadable };

// Reads the table of `design`, or of the table file `vectors` when it is not
// empty (its heading optional). Faulty: the table has faults or there is none;
// unreadable: the file cannot be read. `found` gets the diagnostics.
TableLoad load_table(const std::string& design, const std::string& vectors, const DeviceProfile& device,
                     const PinTable& pins, TableCheck& check, Diagnostics& found);

// The V fields of a JEDEC file read from `path` (of `device`, its bytes kept
// alive by the caller while `check` is used) as a function table, its pins
// named by `names` (the pin list, or P1, P2, ... when null). A file without V
// fields gives a table of no vectors.
TableLoad load_file_vectors(const std::string& path, std::string_view bytes, const DeviceProfile& device,
                            const PinTable* names, TableCheck& check, Diagnostics& found);

// The output sets' kinds of a JEDEC file: its bypass cells where it holds
// them, else the design's (`design` null: none). False when neither gives them.
bool file_set_kinds(const JedecContents& file, const FuseMap* design, SetKinds& kinds);

// Runs the table (free of faults) on `fuses` with the output sets' kinds of
// `kinds`, and finds its warnings.
void run_table_check(const DeviceProfile& device, const FuseMap& fuses, SetKinds kinds, TableCheck& check);

// The table's faults, one diagnostic each.
Diagnostics table_fault_diagnostics(const TableCheck& check);

// Each mismatch: "FILE:LINE: error: vector 7: Q3 is L, expected H".
Diagnostics mismatch_diagnostics(const TableCheck& check);

// The table's warnings, as warnings or, with `as_errors`, errors.
Diagnostics table_warning_diagnostics(const TableCheck& check, const PinTable& pins, bool as_errors);

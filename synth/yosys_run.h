#pragma once
// yosys, run as a program of its own on a script that synthesis writes: it
// reads the Verilog, elaborates and flattens the top module, and maps it to
// single-bit gates and rising-edge D flip-flops, whose netlist it writes as JSON.

#include <string>
#include <vector>

#include "synth/netlist.h"

// A line of yosys's log that reports an error or a warning.
struct YosysMessage {
  SourcePlace place;
  bool error = false;
  std::string text;
};

struct YosysRun {
  bool started = false;
  bool not_found = false;  // no yosys where it was looked for
  std::string why;         // why it did not start
  bool failed = false;     // it ended without a netlist
  std::string netlist;     // the JSON netlist
  std::vector<YosysMessage> messages;
};

// A file name as a word of a yosys script: quoted, its quotes and backslashes escaped.
std::string script_word(const std::string& word);

// A file's bytes, empty when it cannot be read (a log that yosys never wrote).
std::string file_bytes(const std::string& path);

// The yosys script: the sources, the top module ("" lets yosys find it), and
// where the netlist goes.
std::string yosys_script(const std::vector<std::string>& sources, const std::string& top, const std::string& netlist);

// The errors and warnings of a yosys log.
std::vector<YosysMessage> yosys_messages(const std::string& log);

// Runs `yosys` (a program name or path) in the scratch directory `work`.
YosysRun run_yosys(const std::string& yosys, const std::vector<std::string>& sources, const std::string& top,
                   const std::string& work);

#pragma once
// Whole sessions for the compiler's tests: a design whose pins are named P1, P2,
// ... unless renamed, run in-process up to the menu (or to the message that ends
// the program), with the run's state kept for inspection.

#include <map>
#include <memory>
#include <string>

#include "support/test_support.h"

struct CompileSession {
  std::string console;        // every console byte
  std::string after_summary;  // the console bytes after the load summary and its empty line
  bool menu_shown = false;
  bool output_file_exists = false;
  std::string output_file;  // the named output file's bytes
  std::unique_ptr<RunState> run = std::make_unique<RunState>();
};

inline std::string part_header(const DeviceProfile& device) { return std::string("VQL") + device.part_type; }

// The body of a design: the pin list, then `equations` as given (lines ending in CR LF).
inline std::string design_body(const DeviceProfile& device, const std::string& equations,
                               const std::map<int, std::string>& names = {}) {
  std::string list[max_pins];
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    auto named = names.find(pin);
    if (named != names.end()) {
      list[pin - 1] = named->second;
    } else {
      list[pin - 1] = std::to_string(pin);
      list[pin - 1].insert(list[pin - 1].begin(), 'P');
    }
  }
  return pin_list(list, device.pin_count) + equations;
}

// Runs one session on a design file with the given body. With `output_file` the
// output prompt names OUT.TXT; the menu is left with Q and the restart refused.
inline CompileSession compile_session(const DeviceProfile& device, const std::string& body, bool output_file = false,
                                      const std::string& family = "VQL") {
  TempDir dir;
  write_file(dir.file("DESIGN.PLD"), design_file(family + device.part_type, body));
  CompileSession s;
  s.console = run_session(device, dir.path(),
                          std::string("A:DESIGN.PLD\n") + (output_file ? "A:OUT.TXT\n" : "\n") + "Q\nN\n", *s.run);
  std::string summary_end = std::string(device.load_summary_tail) + "\r\n\r\n";
  size_t at = s.console.find(summary_end);
  if (at != std::string::npos) s.after_summary = s.console.substr(at + summary_end.size());
  s.menu_shown = s.console.find("ENTER OPERATION CODE") != std::string::npos;
  s.output_file_exists = file_exists(dir.file("OUT.TXT"));
  s.output_file = read_file(dir.file("OUT.TXT"));
  return s;
}

// The core of the browser's page: zedrax's own command line run on files of the
// module's in-memory file system, so that the page gets the bytes the program
// gives. The page's script (web/zedrax.js) writes the design there, runs a
// command line, takes the outputs back and removes them again.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/diagnostic.h"
#include "cli/wording.h"
#include "programs/command_line.h"

namespace {

// The module's process starts with a mask that takes every permission from a
// new file, so that the outputs could not be read back: a shell's instead.
[[maybe_unused]] const mode_t starting_mask = umask(022);

std::string run_output;
std::string run_errors;
std::string run_diagnostics;

// A JSON string of bytes: each byte the character of its value, as the page
// takes texts.
std::string json_string(std::string_view bytes) {
  const char* digits = "0123456789abcdef";
  std::string text = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      text += "\\u00";
      text += digits[c >> 4];
      text += digits[c & 15];
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + "\"";
}

// The diagnostics printed as JSON records: file, line, column, length,
// severity and text (the message), and what is shown under the message (the
// source line and its carets).
std::string json_records(const Diagnostics& diagnostics) {
  std::string text = "[";
  for (const Diagnostic& d : diagnostics) {
    std::string printed = diagnostic_text(d, "zedrax");
    std::string shown = printed.substr(printed.find('\n') + 1);
    if (text.size() > 1) text += ",";
    text += "{\"file\":" + json_string(d.file) + ",\"line\":" + std::to_string(d.line) +
            ",\"column\":" + std::to_string(d.column) + ",\"length\":" + std::to_string(d.length) + ",\"severity\":\"" +
            severity_name(d.severity) + "\",\"text\":" + json_string(diagnostic_message(d)) +
            ",\"shown\":" + json_string(shown) + "}";
  }
  return text + "]";
}

// Standard output and error, each kept in a string while it is redirected.
class Captured {
 public:
  Captured() : output_(std::cout.rdbuf(output.rdbuf())), errors_(std::cerr.rdbuf(errors.rdbuf())) {}
  ~Captured() {
    std::cout.rdbuf(output_);
    std::cerr.rdbuf(errors_);
  }
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;

  std::ostringstream output;
  std::ostringstream errors;

 private:
  std::streambuf* output_;
  std::streambuf* errors_;
};

}  // namespace

extern "C" {

// Runs the command line whose arguments `arguments` holds, each ended by a line
// feed (so no argument holds one); returns its exit status. What it printed
// stays for run_output_* and run_errors_* until the next run, and the
// diagnostics among it for run_diagnostics_*.
EMSCRIPTEN_KEEPALIVE int run_zedrax(const char* arguments) {
  std::vector<std::string> words{"zedrax"};
  std::istringstream lines(arguments);
  for (std::string word; std::getline(lines, word);) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int status = 0;
  Diagnostics printed;
  keep_printed_diagnostics(&printed);
  {
    Captured captured;
    status = run_command_line(static_cast<int>(words.size()), argv.data());
    run_output = captured.output.str();
    run_errors = captured.errors.str();
  }
  keep_printed_diagnostics(nullptr);
  run_diagnostics = json_records(printed);
  return status;
}

EMSCRIPTEN_KEEPALIVE const char* run_output_bytes() { return run_output.data(); }
EMSCRIPTEN_KEEPALIVE size_t run_output_size() { return run_output.size(); }
EMSCRIPTEN_KEEPALIVE const char* run_errors_bytes() { return run_errors.data(); }
EMSCRIPTEN_KEEPALIVE size_t run_errors_size() { return run_errors.size(); }
EMSCRIPTEN_KEEPALIVE const char* run_diagnostics_bytes() { return run_diagnostics.data(); }
EMSCRIPTEN_KEEPALIVE size_t run_diagnostics_size() { return run_diagnostics.size(); }

}  // extern "C"

/*
 * Writes a yosys script into the scratch directory, runs the program on it and brings the log and
 * the JSON netlist back as text. The log is cut into errors and warnings, each with the source
 * place found in its line.
 */
#include "synth/yosys_run.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/platform.h"

std::string script_word(const std::string& word) {
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

namespace {

// "FILE:LINE: " in front of a message, as yosys's front end writes it.
SourcePlace leading_place(std::string prefix) {
  while (!prefix.empty() && (prefix.back() == ' ' || prefix.back() == ':')) prefix.pop_back();
  // The last colon parts the file from the number, so a path may hold colons itself:
  // "C:/a/top.v:12" gives "C:/a/top.v" and 12.
  size_t colon = prefix.rfind(':');
  if (colon == std::string::npos) return {};
  std::string number = prefix.substr(colon + 1);
  // std::stoi throws on text that does not start as a number, so anything but digits gives an
  // empty place instead.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return {};
  return {prefix.substr(0, colon), std::stoi(number)};
}

}  // namespace

std::string yosys_script(const std::vector<std::string>& sources, const std::string& top, const std::string& netlist) {
  std::string script;
  for (const std::string& source : sources) script += "read_verilog -sv " + script_word(source) + "\n";
  script += top.empty() ? "hierarchy -check -auto-top\n" : "hierarchy -check -top " + top + "\n";
  // Processes into flip-flops and multiplexers; synchronous resets and enables
  // stay logic in front of plain flip-flops (-nosdff -nodffe), which is all the
  // devices have.
  script += "proc\nflatten\nmemory\nopt -nosdff -nodffe\ntechmap\nopt -nosdff -nodffe\nopt_clean\n";
  script += "write_json " + script_word(netlist) + "\n";
  return script;
}

std::vector<YosysMessage> yosys_messages(const std::string& log) {
  std::vector<YosysMessage> messages;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "ERROR: " is tried first and the break below ends the search, so a line yields one message
    // at most, an error if it holds both marks.
    for (const char* mark : {"ERROR: ", "Warning: "}) {
      size_t at = line.find(mark);
      if (at == std::string::npos) continue;
      YosysMessage message;
      message.error = mark[0] == 'E';
      message.place = leading_place(line.substr(0, at));
      message.text = line.substr(at + std::string(mark).size());
      // A warning may end with its place in parentheses: "... (top.v:5)".
      if (message.place.line == 0 && message.text.size() > 2 && message.text.back() == ')') {
        size_t open = message.text.rfind(" (");
        if (open != std::string::npos) {
          // The length drops the " (" and the closing ")": in "x (top.v:5)" the bracket is found
          // at 1 of 11 characters, which leaves the 7 of "top.v:5".
          SourcePlace place = leading_place(message.text.substr(open + 2, message.text.size() - open - 3) + ": ");
          if (place.line != 0) {
            message.place = place;
            message.text.resize(open);
          }
        }
      }
      messages.push_back(message);
      break;
    }
  }
  return messages;
}

YosysRun run_yosys(const std::string& yosys, const std::vector<std::string>& sources, const std::string& top,
                   const std::string& work) {
  namespace fs = std::filesystem;
  YosysRun run;
  fs::path script = fs::path(work) / "synth.ys";
  fs::path netlist = fs::path(work) / "netlist.json";
  fs::path log = fs::path(work) / "yosys.log";
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before yosys opens it.
  std::ofstream(script, std::ios::binary) << yosys_script(sources, top, netlist.string());
  ProgramRun program = run_program({yosys, "-q", "-s", script.string()}, log.string());
  run.started = program.started;
  run.not_found = program.not_found;
  run.why = program.error;
  if (!program.started) return run;
  // Read before success is judged, so a run that fails still hands over yosys's own errors.
  run.messages = yosys_messages(file_bytes(log.string()));
  // An exit status of 0 is not enough: the netlist file must exist as well.
  run.failed = program.status != 0 || !fs::exists(netlist);
  if (!run.failed) run.netlist = file_bytes(netlist.string());
  return run;
}

#include "cli/diagnostics.h"

#include <algorithm>

#include "base/ascii.h"
#include "devices/known_devices.h"
#include "reports/pin_names.h"

namespace {


std::string device_name(const DeviceProfile& device) {
  return "the " + std::to_string(device.pin_count) + "-pin device (part type " + std::string(device.part_type, 5) +
         ")";
}

// "pin 17 (Q0)", or "pin 17" when the pin list gave it no visible name.
std::string pin_name(const DesignState& run, int pin) {
  std::string name = pin_name(run.pins, pin);
  return "pin " + std::to_string(pin) + (name.empty() ? "" : " (" + name + ")");
}

std::string known_part_types() {
  std::string list;
  for (int i = 0; i < known_device_count; ++i) {
    const DeviceProfile& device = *known_device(i);
    if (i > 0) list += i + 1 == known_device_count ? " or " : ", ";
    list += std::string(device.part_type, 5) + " (" + std::to_string(device.pin_count) + " pins)";
  }
  return list;
}

// The pins that got a name before the text ended inside the pin list.
int named_pins(const PathCompile& compile, const DesignState& run) {
  int pin = 1;
  while (pin <= compile.device->pin_count && !trimmed(run.pins.pins[pin].name).empty()) ++pin;
  return pin - 1;
}

// What a symbol that names no pin most likely is: a "(" taken into a name, or
// a pin's name in another case.
std::string symbol_hint(const PathCompile& compile, const DesignState& run) {
  const DesignError& e = compile.error;
  if (trimmed(e.symbol).find('(') != std::string::npos) {
    return " (\"(\" became part of the name: terms cannot be grouped, multiply them out)";
  }
  for (int pin = 1; pin <= compile.device->pin_count; ++pin) {
    const char* name = run.pins.pins[pin].name;
    if (std::equal(e.symbol, e.symbol + 8, name, [](char a, char b) { return upper_ascii(a) == upper_ascii(b); })) {
      return " (pin " + std::to_string(pin) + " is " + trimmed(run.pins.pins[pin].name) + ": upper and lower case differ)";
    }
  }
  return "";
}

std::string what_went_wrong(const PathCompile& compile, const DesignState& run) {
  const DesignError& e = compile.error;
  std::string symbol = trimmed(e.symbol);
  std::string found = std::string(run.header.part_type, 5);
  found.insert(found.begin(), '\'');
  found += '\'';
  switch (e.kind) {
    case DesignErrorKind::header_incomplete: return "the file ends before its four header lines are complete";
    case DesignErrorKind::wrong_part_type:
      if (compile.device == nullptr) return "part type " + found + " names no known device; expected " + known_part_types();
      return "part type " + found + " is not that of " + device_name(*compile.device) + ", which -d chose";
    case DesignErrorKind::short_pin_list:
      return "fewer than " + std::to_string(compile.device->pin_count) + " pin names in the pin list: " +
             (run.scan.cursor.ended ? "the design ends after " + std::to_string(named_pins(compile, run)) + " of them"
                               : "the last name taken is followed by an operator");
    case DesignErrorKind::unknown_symbol: return symbol + " is not a pin name" + symbol_hint(compile, run);
    case DesignErrorKind::misplaced_symbol:
      return symbol + " neither starts a new equation nor is joined to the terms before it by + or *";
    case DesignErrorKind::invalid_output_pin:
      return symbol + " is pin " + std::to_string(e.pin) + ", which is not an output of " + device_name(*compile.device);
    case DesignErrorKind::invalid_input_pin:
      return symbol + " is pin " + std::to_string(e.pin) + ", which cannot feed a product term in " +
             device_name(*compile.device);
    case DesignErrorKind::too_many_terms:
      return "too many product terms for the output pair of " + pin_name(run, e.pin) + ": " + std::to_string(e.count) +
             ", at most 16 for both outputs together";
    case DesignErrorKind::cannot_be_bypassed:
      return "output " + pin_name(run, e.pin) +
             " cannot be combinatorial (=): an output of its set is already registered (:=)";
    case DesignErrorKind::used_in_feedback:
      return "output " + pin_name(run, e.pin) +
             " cannot be combinatorial (=): it is already used as an input, and a combinatorial output has no feedback";
    case DesignErrorKind::cannot_be_registered:
      return "output " + pin_name(run, e.pin) +
             " cannot be registered (:=): an output of its set is already combinatorial (=)";
    case DesignErrorKind::feedback_blocked:
      return pin_name(run, e.pin) + " cannot be used as an input: its output set is combinatorial (=) and has no feedback";
  }
  return "";
}

// The design-file line a design error is reported on; 0 when it has none. A pin
// list that the end of the text cuts short is reported on the last line.
int file_line(const DesignError& e, const DesignState& run) {
  switch (e.kind) {
    case DesignErrorKind::header_incomplete: return 0;
    case DesignErrorKind::wrong_part_type: return 1;
    case DesignErrorKind::short_pin_list:
      if (run.scan.cursor.ended) return run.text.line_count > 0 ? run.text.line_count + header_line_count : 0;
      return e.line + header_line_count;
    default: return e.line + header_line_count;
  }
}

std::string diagnostic(const std::string& path, const WrittenLines& lines, int line, const char* severity,
                       const std::string& message) {
  std::string text = path;
  if (line > 0) text.append(":").append(std::to_string(line));
  text.append(": ").append(severity).append(": ").append(message).append("\n");
  if (line > 0) {
    const std::string& written = lines.line(line);
    if (!written.empty()) text += "    " + written + "\n";
  }
  return text;
}

// A name that ends its line is judged, and counted, on the next line that holds
// anything: when the reported line does not hold the symbol, a note shows the
// line before it, blank and comment lines passed over, when that one does.
std::string symbol_note(const std::string& path, const WrittenLines& lines, const DesignError& e, int line) {
  if (e.kind != DesignErrorKind::unknown_symbol && e.kind != DesignErrorKind::invalid_input_pin) return "";
  std::string symbol = trimmed(e.symbol);
  if (symbol.empty() || lines.line(line).find(symbol) != std::string::npos) return "";
  for (int before = line - 1; before > header_line_count; --before) {
    std::string text = lines.line(before);
    text.resize(std::min(text.find(';'), text.size()));
    if (text.find_first_not_of(" \t\f") == std::string::npos) continue;
    if (text.find(symbol) == std::string::npos) return "";
    return diagnostic(path, lines, before, "note",
                      symbol + " ends this line; the error is counted on the next line that holds anything");
  }
  return "";
}

}  // namespace

std::string compile_diagnostics(const std::string& path, const WrittenLines& lines, const PathCompile& compile,
                                const DesignState& run) {
  if (compile.status == PathCompileStatus::design_error) {
    int line = file_line(compile.error, run);
    return diagnostic(path, lines, line, "error", what_went_wrong(compile, run)) +
           symbol_note(path, lines, compile.error, line);
  }
  if (compile.status == PathCompileStatus::text_cut) {
    int first_unread = run.text.line_count + header_line_count + 1;
    return diagnostic(path, lines, first_unread, "error",
                      "the design is longer than " + std::to_string(DesignText::max_chars) + " stored characters or " +
                          std::to_string(DesignText::max_lines) + " lines: it is read up to line " +
                          std::to_string(first_unread - 1) +
                          ", and no FUNCTION TABLE or DESCRIPTION line before it ends the equations");
  }
  return "";
}

std::string warning_diagnostics(const std::string& path, const WrittenLines& lines,
                                const std::vector<DesignWarning>& warnings, const Strictness& strictness, bool quiet) {
  std::string text;
  for (const DesignWarning& warning : warnings) {
    const char* label = severity_label(warning, strictness);
    if (quiet && std::string_view(label) != "error") continue;
    text += diagnostic(path, lines, warning.line, label, warning.text);
  }
  return text;
}

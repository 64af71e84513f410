#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "cli/design_check.h"
#include "cli/diagnostics.h"
#include "cli/wording.h"
#include "session/error_records.h"
#include "support/test_support.h"

// The language guide lists every message, so that a user who meets one finds
// it by its text: every message kind of the code is worded here with sample
// values and looked up in the guide.

namespace {

std::string guide() { return read_file(std::string(ZEDRAX_SOURCE_DIR) + "/docs/language.md"); }

// Runs of blanks as one blank: the guide's tables cannot show them.
std::string collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \a\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \a\r") - first + 1);
}

// `text` with every `value` in it replaced by `shown`.
std::string replaced(const std::string& text, const std::string& value, const std::string& shown) {
  std::string out;
  size_t from = 0;
  for (size_t at; (at = text.find(value, from)) != std::string::npos; from = at + value.size()) {
    out += text.substr(from, at - from) + shown;
  }
  return out + text.substr(from);
}

// Every value of an enumeration from its first value to `last`.
template <typename Kind>
std::vector<Kind> every(Kind last) {
  std::vector<Kind> kinds;
  for (int k = 0; k <= static_cast<int>(last); ++k) kinds.push_back(static_cast<Kind>(k));
  return kinds;
}

// The last kind of design error.
constexpr DesignErrorKind last_error_kind = DesignErrorKind::feedback_blocked;

const DeviceProfile* const devices[] = {&zedrax40_profile(), &zedrax84_profile()};

// Sample values, each replaced in a message by what the guide writes for it.
constexpr int sample_pin = 17;
constexpr int sample_stored_line = 120;  // file line 124
const char sample_symbol[8] = {' ', ' ', ' ', ' ', ' ', ' ', 'Z', 'Z'};

DesignError sample_error(DesignErrorKind kind) {
  DesignError error = design_error(kind, sample_stored_line, sample_pin);
  error.count = sample_pin;
  std::memcpy(error.symbol, sample_symbol, 8);
  return error;
}

// A loaded design of 120 body lines, each "SAMPLE LINE", whose header is the
// device's own (or, for a wrong part type, "12345").
void fill_sample(const DeviceProfile& device, DesignErrorKind kind, RunState& run) {
  std::memcpy(run.header.family_code, "VQL", 3);
  std::memcpy(run.header.part_type, kind == DesignErrorKind::wrong_part_type ? "12345" : device.part_type, 5);
  const std::string line = "SAMPLE LINE ";
  DesignText& text = run.text;
  text.char_count = 0;
  for (int n = 1; n <= sample_stored_line; ++n) {
    text.line_start[n] = text.char_count;
    text.line_length[n] = static_cast<int>(line.size());
    std::memcpy(text.chars + text.char_count, line.data(), line.size());
    text.char_count += static_cast<int>(line.size());
  }
  text.line_count = sample_stored_line;
}

// The interactive programs' records of every design error, on both devices: each
// line, its pin and counts written "nn", its line number "nnn" and its symbol
// "...", stands in the guide.
TEST(GuideMessages, EveryRecordOfTheInteractivePrograms) {
  std::string text = collapsed(guide());
  for (const DeviceProfile* device : devices) {
    for (DesignErrorKind kind : every(last_error_kind)) {
      SCOPED_TRACE(std::string(device->part_type, 5) + " kind " + std::to_string(static_cast<int>(kind)));
      TempDir dir;
      int fd = ::open(dir.file("console").c_str(), O_WRONLY | O_CREAT, 0600);
      auto streams = std::make_unique<Streams>();
      auto run = std::make_unique<RunState>();
      fill_sample(*device, kind, *run);
      setup_streams(*streams, -1, fd);
      write_error_records(*device, *streams, run->header, run->text, sample_error(kind));
      flush_console(*streams);
      ::close(fd);
      std::string console = read_file(dir.file("console"));
      int lines = 0;
      for (size_t at = 0; at < console.size();) {
        size_t end = std::min(console.find('\n', at), console.size());
        std::string line = trimmed(console.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line == "SAMPLE LINE") continue;
        for (auto [value, shown] : {std::pair{"ZZ", "..."}, {"124", "nnn"}, {"17", "nn"}}) {
          line = replaced(line, value, shown);
        }
        line = collapsed(line);
        EXPECT_NE(text.find(line), std::string::npos) << "not in the guide: " << line;
        ++lines;
      }
      EXPECT_GT(lines, 0);
    }
  }
  for (const DeviceProfile* device : devices) {
    EXPECT_NE(text.find(collapsed(trimmed(device->banner))), std::string::npos) << device->banner;
    std::string summary = "VQL DESIGN FILE READ - nn LINES nnn" + std::string(device->load_summary_tail);
    EXPECT_NE(text.find(summary), std::string::npos) << summary;
  }
}

// Every text of the dialogue, the load and the file errors that the interactive
// programs print: each string literal with a run of capitals in the modules
// that word them stands in the guide.
TEST(GuideMessages, EveryDialogueTextOfTheInteractivePrograms) {
  std::string text = collapsed(guide());
  int found = 0;
  for (const char* module : {"session/driver.cpp", "records/console.cpp", "frontend/loader.cpp"}) {
    std::string source = read_file(std::string(ZEDRAX_SOURCE_DIR) + "/" + module);
    ASSERT_FALSE(source.empty()) << module;
    for (size_t open = source.find('"'); open != std::string::npos; open = source.find('"', open + 1)) {
      size_t first = open + 1;
      open = source.find('"', first);
      std::string literal = source.substr(first, open - first);
      bool capitals = false;
      for (size_t i = 0; i + 2 < literal.size(); ++i) {
        capitals = capitals || (std::isupper(static_cast<unsigned char>(literal[i])) &&
                                std::isupper(static_cast<unsigned char>(literal[i + 1])) &&
                                std::isupper(static_cast<unsigned char>(literal[i + 2])));
      }
      if (!capitals) continue;
      std::string shown = collapsed(trimmed(literal));
      EXPECT_NE(text.find(shown), std::string::npos) << module << ": not in the guide: " << shown;
      ++found;
    }
  }
  EXPECT_GT(found, 10);
}

// Each part of a message between the sample values it names stands in the guide.
void expect_parts_in_guide(const std::string& text, std::string message, const std::vector<std::string>& values) {
  for (const std::string& value : values) message = replaced(message, value, "\n");
  for (size_t at = 0; at < message.size();) {
    size_t end = std::min(message.find('\n', at), message.size());
    std::string part = trimmed(message.substr(at, end - at));
    at = end + 1;
    if (part.size() < 4) continue;
    EXPECT_NE(text.find(part), std::string::npos) << "not in the guide: \"" << part << "\" of " << message;
  }
}

// zedrax's diagnostic of every design error, on both devices.
TEST(GuideMessages, EveryDesignErrorOfZedrax) {
  std::string text = guide();
  for (const DeviceProfile* device : devices) {
    for (DesignErrorKind kind : every(last_error_kind)) {
      SCOPED_TRACE(std::string(device->part_type, 5) + " kind " + std::to_string(static_cast<int>(kind)));
      auto run = std::make_unique<RunState>();
      fill_sample(*device, kind, *run);
      std::memcpy(run->pins.pins[sample_pin].name, "   PIN17", 8);
      PathCompile compile;
      compile.status = PathCompileStatus::design_error;
      compile.device = kind == DesignErrorKind::wrong_part_type ? nullptr : device;
      compile.error = sample_error(kind);
      std::string diagnostic = diagnostics_text(compile_diagnostics("D.PLD", WrittenLines{}, compile, *run), "");
      size_t from = diagnostic.find("error: ");
      ASSERT_NE(from, std::string::npos) << diagnostic;
      std::string message = diagnostic.substr(from + 7, diagnostic.find('\n') - from - 7);
      expect_parts_in_guide(text, message,
                            {"ZZ", "PIN17", "124", "17", "12345", "57K09", "93K41", std::to_string(device->pin_count)});
    }
  }
}

// Every kind of the design check's findings, by the words its messages all hold.
TEST(GuideMessages, EveryFindingOfTheDesignCheck) {
  std::string text = guide();
  for (WarningKind kind : every(WarningKind::last)) {
    std::string stem = warning_stem(kind);
    SCOPED_TRACE(stem);
    EXPECT_GE(stem.size(), 10u);
    EXPECT_NE(text.find("| `" + stem + "` |"), std::string::npos) << "no row of the guide's table";
  }
}

}  // namespace

#include "bench/dense_design.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

#include "cli/path_compile.h"

namespace {

constexpr int line_limit = 76;

std::string pin_name(int pin) { return std::string("P").append(std::to_string(pin)); }

// The body of the design as lines: the pin list, then one equation of 8 terms
// per output (so every pair holds 16), term t of the design having
// `literals[t]` literals. Registered: the literals drawn in turn from the pins
// that own input columns. Combinatorial: from the pins that are no outputs
// (combinatorial outputs have no path back), each term from its own place in
// their list and with its own inversions, so that the terms differ.
std::vector<std::string> design_lines(const DeviceProfile& device, const std::vector<int>& literals,
                                      bool combinatorial) {
  std::vector<std::string> lines(1);
  // A word that does not fit opens a new line, with its operator (blanks dropped) in front.
  auto add = [&](const std::string& word, const std::string& before) {
    if (lines.back().size() + before.size() + word.size() > line_limit) {
      lines.emplace_back();
      for (char c : before) {
        if (c != ' ') lines.back() += c;
      }
    } else if (!lines.back().empty()) {
      lines.back() += before;
    }
    lines.back() += word;
  };
  for (int pin = 1; pin <= device.pin_count; ++pin) add(pin_name(pin), " ");
  std::vector<int> inputs;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (owns_input_column(device, pin) && !(combinatorial && is_output_pin(device, pin))) inputs.push_back(pin);
  }
  size_t next_input = 0;
  int term = 0;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!is_output_pin(device, pin)) continue;
    lines.emplace_back(pin_name(pin) + (combinatorial ? " =" : " :="));
    for (int k = 0; k < rows_per_pair / 2; ++k, ++term) {
      for (int i = 0; i < literals[term]; ++i) {
        const char* op = i == 0 ? (k == 0 ? " " : " + ") : "*";
        if (!combinatorial) {
          add(pin_name(inputs[next_input++ % inputs.size()]), op);
          continue;
        }
        // A step of 5 through a list whose length has no factor 5 meets no pin twice within a term.
        size_t at = (static_cast<size_t>(term) * 3 + static_cast<size_t>(i) * 5) % inputs.size();
        std::string word = pin_name(inputs[at]);
        if ((term + i) % 3 == 0) word.insert(word.begin(), '/');
        add(word, op);
      }
    }
  }
  lines.emplace_back("FUNCTION TABLE");
  return lines;
}

// Stored size: every line keeps its single blanks and gains one closing blank.
int stored_size(const std::vector<std::string>& lines) {
  int size = 0;
  for (const std::string& line : lines) size += static_cast<int>(line.size()) + 1;
  return size;
}

// Literal counts that fill the budget as far as it goes: one more literal for
// each term in turn while the design still fits.
std::vector<int> literal_counts(const DeviceProfile& device, int stored_chars, bool combinatorial) {
  int terms = device.output_count * rows_per_pair / 2;
  std::vector<int> literals(terms, 1);
  if (stored_size(design_lines(device, literals, combinatorial)) > stored_chars) {
    std::fprintf(stderr, "dense design: even one literal per term does not fit\n");
    std::exit(1);
  }
  for (int t = 0;; t = (t + 1) % terms) {
    ++literals[t];
    if (stored_size(design_lines(device, literals, combinatorial)) > stored_chars) {
      --literals[t];
      return literals;
    }
  }
}

}  // namespace

std::string feedback_design_file(const DeviceProfile& device, unsigned seed) {
  uint64_t state = 0x9E3779B97F4A7C15ULL ^ seed;
  auto draw = [&](int n) {  // xorshift: the same design for a seed on every machine
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<int>(state % static_cast<uint64_t>(n));
  };
  std::vector<int> literal_pins;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (owns_input_column(device, pin)) literal_pins.push_back(pin);
  }
  for (int literals = 6;; --literals) {
    std::string file = std::string("VQL") + device.part_type + " FEEDBACK\r\nSECOND\r\nTHIRD\r\nFOURTH\r\n";
    std::string line;
    size_t stored = 0;
    for (int pin = 1; pin <= device.pin_count; ++pin) {
      if (line.size() + 1 + pin_name(pin).size() > line_limit) {
        file += line + "\r\n";
        stored += line.size() + 1;
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += pin_name(pin);
    }
    file += line + "\r\n";
    stored += line.size() + 1;
    for (int pin = 1; pin <= device.pin_count; ++pin) {
      if (!is_output_pin(device, pin)) continue;
      line = pin_name(pin) + " :=";
      for (int t = 0; t < rows_per_pair / 2; ++t) {
        std::vector<int> chosen;
        int count = 1 + draw(literals);
        while (static_cast<int>(chosen.size()) < count) {
          int p = literal_pins[static_cast<size_t>(draw(static_cast<int>(literal_pins.size())))];
          if (std::find(chosen.begin(), chosen.end(), p) == chosen.end()) chosen.push_back(p);
        }
        for (size_t i = 0; i < chosen.size(); ++i) {
          std::string word = pin_name(chosen[i]);
          if (draw(2) != 0) word.insert(word.begin(), '/');
          std::string op = i == 0 ? (t == 0 ? " " : " + ") : "*";
          if (line.size() + op.size() + word.size() > line_limit) {
            file += line + "\r\n";
            stored += line.size() + 1;
            line.clear();
            if (i != 0 || t != 0) line += i == 0 ? '+' : '*';
          } else {
            line += op;
          }
          line += word;
        }
      }
      file += line + "\r\n";
      stored += line.size() + 1;
    }
    if (stored + 32 <= largest_design_chars || literals == 1) return file;
  }
}

std::string dense_design_file(const DeviceProfile& device, int stored_chars, bool combinatorial) {
  std::string file = std::string("VQL") + device.part_type + " BENCHMARK\r\nSECOND\r\nTHIRD\r\nFOURTH\r\n";
  for (const std::string& line :
       design_lines(device, literal_counts(device, stored_chars, combinatorial), combinatorial)) {
    file += line + "\r\n";
  }
  return file;
}

bool compile_design_text(const DeviceProfile& device, const std::string& file, DesignState& run) {
  char dir[] = "/tmp/zedrax-bench-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return false;
  std::string path = std::string(dir) + "/DENSE.PLD";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  auto streams = std::make_unique<Streams>();
  setup_discarding_streams(*streams);
  PathCompile compile = compile_design_path(path, &device, *streams, run);
  std::remove(path.c_str());
  ::rmdir(dir);
  return compile.status == PathCompileStatus::compiled;
}

bool compile_dense_design(const DeviceProfile& device, int stored_chars, bool combinatorial, DesignState& run) {
  return compile_design_text(device, dense_design_file(device, stored_chars, combinatorial), run);
}

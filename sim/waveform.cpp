#include "sim/waveform.h"

#include <vector>

namespace {

constexpr long vector_time = 10;
constexpr long pulse_time = 5;

// VCD identifier codes: printable characters from '!' to '~', as digits of base 94.
std::string identifier_code(size_t index) {
  std::string code;
  do {
    code += static_cast<char>('!' + index % 94);
    index /= 94;
  } while (index != 0);
  return code;
}

char value_char(Level level) { return level == level_high ? '1' : level == level_low ? '0' : 'x'; }

// The same table with a copy of each vector that pulses, without its pulse,
// just before it: run on the model, the copy gives the levels between the
// vector's start and its pulse.
FunctionTable with_levels_before_pulses(const FunctionTable& table) {
  FunctionTable doubled;
  doubled.columns = table.columns;
  doubled.clock_column = table.clock_column;
  std::vector<uint8_t> levels(table.columns.size());
  for (int v = 0; v < table.vector_count(); ++v) {
    for (size_t c = 0; c < table.columns.size(); ++c) levels[c] = table.level(v, c);
    bool pulses = table.clock_column >= 0 && levels[static_cast<size_t>(table.clock_column)] == level_pulse;
    if (pulses) {
      levels[static_cast<size_t>(table.clock_column)] = level_low;
      doubled.add_vector(levels.data(), table.lines[static_cast<size_t>(v)], table.starts[static_cast<size_t>(v)]);
      levels[static_cast<size_t>(table.clock_column)] = level_pulse;
    }
    doubled.add_vector(levels.data(), table.lines[static_cast<size_t>(v)], table.starts[static_cast<size_t>(v)]);
  }
  return doubled;
}

// The value changes, each written only when it changes and under the time it
// happens at; those of time 0 are the dump's initial values ($dumpvars).
class Dump {
 public:
  Dump(std::string& text, size_t variables) : text_(text), values_(variables, '?') { text_ += "#0\n$dumpvars\n"; }

  void set(long time, size_t variable, char value) {
    if (values_[variable] == value) return;
    to(time);
    values_[variable] = value;
    text_ += value;
    text_ += identifier_code(variable) + "\n";
  }

  // Ends the dump at `time`, which is not before the last.
  void finish(long time) {
    if (time == 0) text_ += "$end\n";
    to(time);
  }

  // Moves on to `time`, which is not before the last.
  void to(long time) {
    if (time == time_) return;
    if (time_ == 0) text_ += "$end\n";
    text_ += "#" + std::to_string(time) + "\n";
    time_ = time;
  }

 private:
  std::string& text_;
  std::vector<char> values_;
  long time_ = 0;
};

}  // namespace

std::string vcd_text(const SimModel& model, const FunctionTable& table, const TableRun& run, const std::string& scope,
                     const std::string& program) {
  std::string text = "$version " + program + " $end\n$timescale 1 ns $end\n$scope module " + scope + " $end\n";
  for (size_t c = 0; c < table.columns.size(); ++c) {
    text += "$var wire 1 " + identifier_code(c) + " " + table.columns[c].name + " $end\n";
  }
  text += "$upscope $end\n$enddefinitions $end\n";

  FunctionTable doubled = with_levels_before_pulses(table);
  TableRun before = run_table(model, doubled);
  Dump dump(text, table.columns.size());
  auto output_level = [&](const OutputLevels& levels, size_t c) {
    return value_char(taken_level(levels, model.output_index[table.columns[c].pin]));
  };
  bool pulsed = false;
  for (size_t v = 0, d = 0; v < static_cast<size_t>(table.vector_count()); ++v, ++d) {
    long start = vector_time * static_cast<long>(v);
    int vector = static_cast<int>(v);
    pulsed = table.clock_column >= 0 && table.level(vector, static_cast<size_t>(table.clock_column)) == level_pulse;
    for (size_t c = 0; c < table.columns.size(); ++c) {
      uint8_t level = table.level(vector, c);
      if (table.columns[c].role == ColumnRole::output) {
        dump.set(start, c, output_level(before.taken[d], c));
      } else {
        dump.set(start, c, level == level_pulse ? '0' : value_char(static_cast<Level>(level)));
      }
    }
    if (!pulsed) continue;
    ++d;  // past the copy without the pulse
    dump.set(start + pulse_time, static_cast<size_t>(table.clock_column), '1');
    for (size_t c = 0; c < table.columns.size(); ++c) {
      if (table.columns[c].role == ColumnRole::output) dump.set(start + pulse_time, c, output_level(run.taken[v], c));
    }
  }
  long end = vector_time * table.vector_count();
  if (pulsed) dump.set(end, static_cast<size_t>(table.clock_column), '0');
  dump.finish(end);
  return text;
}

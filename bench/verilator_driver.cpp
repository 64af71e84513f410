// Drives a Verilated model of a fuse map (zedrax build --verilog) from a table
// file as zedrax sim reads it, for bench/sim_cost: `driver TABLE`. Every value
// is one character and the names line comes first (a FUNCTION TABLE heading
// before it is skipped), as the benchmark writes its tables. An input's X is
// driven as 0 (the model runs two-state); a C in the clock column is a rising
// edge after the vector's inputs, as zedrax sim pulses the clock. Prints the
// number of output values H or L that the model's level differs from.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Vmodel.h"
#include "peer_ports.h"
#include "verilated.h"

namespace {

struct Column {
  unsigned char* port;
  bool output;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: driver TABLE\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  if (f == nullptr) return 2;
  std::string text;
  char block[1 << 16];
  for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) text.append(block, n);
  std::fclose(f);

  auto model = std::make_unique<Vmodel>();
  std::vector<Column> columns;
  unsigned char* clock = nullptr;
  long wrong = 0;
  size_t pos = 0;
  bool names = false;
  const std::string heading = "FUNCTION TABLE";
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const char* line = text.data() + pos;
    size_t length = end - pos;
    for (pos = end; pos < text.size() && (text[pos] == '\r' || text[pos] == '\n');) ++pos;
    if (length == 0 || (length == heading.size() && heading.compare(0, length, line, length) == 0)) continue;
    if (!names) {  // the names line
      names = true;
      for (size_t i = 0; i < length;) {
        size_t stop = i;
        while (stop < length && line[stop] != ' ') ++stop;
        std::string name(line + i, stop - i);
        columns.push_back({peer_port(model.get(), name.c_str()), peer_is_output(name.c_str())});
        i = stop + 1;
      }
      continue;
    }
    // A vector: values at every second character.
    bool pulse = false;
    for (size_t c = 0; c < columns.size(); ++c) {
      char v = line[2 * c];
      const Column& column = columns[c];
      if (column.output || column.port == nullptr) continue;
      if (v == 'C') {
        pulse = true;
        clock = column.port;
        *column.port = 0;
      } else {
        *column.port = v == '1' || v == 'H';
      }
    }
    model->eval();
    if (pulse) {
      *clock = 1;
      model->eval();
    }
    for (size_t c = 0; c < columns.size(); ++c) {
      char v = line[2 * c];
      const Column& column = columns[c];
      if (!column.output || column.port == nullptr || (v != 'H' && v != 'L')) continue;
      wrong += *column.port != (v == 'H');
    }
  }
  model->final();
  std::printf("%ld\n", wrong);
  return 0;
}

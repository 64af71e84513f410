#pragma once
// The top module of yosys's JSON netlist, as far as synthesis reads it: its
// ports, its cells with their connections, and the names of its nets.

#include <map>
#include <string>
#include <vector>

// A signal bit: a net number (2 and up, as yosys numbers them) or one of the constants.
using Bit = int;
inline constexpr Bit bit_zero = 0;
inline constexpr Bit bit_one = 1;
inline constexpr Bit bit_undefined = -1;  // "x"
inline constexpr Bit bit_floating = -2;   // "z"

// A place in the Verilog source; line 0 when yosys gave none.
struct SourcePlace {
  std::string file;
  int line = 0;
};

struct NetPort {
  std::string name;
  bool input = false;
  bool output = false;
  std::vector<Bit> bits;
  std::vector<std::string> bit_names;  // "q[3]", or the port's name for a single bit
  SourcePlace place;
};

struct NetCell {
  std::string name;
  std::string type;
  std::map<std::string, std::vector<Bit>> connections;
  SourcePlace place;
};

struct Netlist {
  std::string top;
  std::vector<NetPort> ports;
  std::vector<NetCell> cells;
  // A name for each bit that a net the source names carries ("state[1]", "busy").
  std::map<Bit, std::string> bit_names;
  std::map<Bit, SourcePlace> bit_places;
  std::map<Bit, SourcePlace> initialised;  // bits of nets given a defined initial value
};

// The place that a "src" attribute names ("counter.v:12.5-14.8", several joined by "|"): its first.
SourcePlace source_place(const std::string& src);

// Reads the netlist's module `top` (the only one, when `top` is empty); false,
// with `error` saying why, when the text is no such netlist.
bool read_netlist(const std::string& text, const std::string& top, Netlist& netlist, std::string& error);

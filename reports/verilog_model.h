#pragma once
// A fuse map as one Verilog-2005 module that behaves as the device model of
// `zedrax sim` runs it: one port per pin, each product term one line read from
// a row's intact cells, combinatorial outputs as continuous assignments,
// registered ones loading on the rising edge of the clock pin and x until
// then. Verilog's &, | and ~ on x are the model's unknown levels, so the
// module keeps to them.

#include <string>
#include <vector>

#include "frontend/scanner.h"
#include "fuses/fuse_map.h"
#include "fuses/set_kinds.h"

struct VerilogModelSource {
  const DeviceProfile* device = nullptr;
  const FuseMap* map = nullptr;
  SetKinds kinds;
  const PinTable* names = nullptr;  // the design's pin list; null: pins named P1, P2, ...
  std::string module;               // a legal identifier (is_verilog_identifier)
  std::string origin;               // where the fuses come from, for the heading ("compiled from D.PLD", "of F.jed")
};

// The port name of every pin, by pin number (entry 0 unused): the pin-list
// name when it is a legal identifier, a leading "/" written as the suffix
// "_n", every character an identifier cannot hold as "_"; names that clash,
// or that are words of the language, end in "_" and the pin number.
std::vector<std::string> verilog_port_names(const DeviceProfile& device, const PinTable* names);

// `text` made a legal identifier by the port names' rules (a module's name from its file's).
std::string verilog_identifier(const std::string& text);

// The module name for a model of the design or file at `path`: its name
// without folders and extension, made an identifier.
std::string module_name_for(const std::string& path);

// Whether `text` is a legal identifier that no word of the language takes.
bool is_verilog_identifier(const std::string& text);

// The pin whose rising edge loads the registered outputs, as zedrax vectors
// would pulse it; 0 when no output set is registered or no pin can clock one.
int model_clock_pin(const DeviceProfile& device, const PinTable* names, SetKinds kinds);

// The module's text.
std::string verilog_model(const VerilogModelSource& source);

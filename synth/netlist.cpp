/*
 * Turns yosys's JSON into a Netlist by walking the chosen module: nets first, then ports, then
 * cells. The nets give bits their names, source places and initial values, and a port looks up the
 * net of its own name for its place and index range. Small helpers read the bit lists, places and
 * indexed names that these loops share. A JSON exception on the way ends in one handler, which
 * turns it into the error text.
 */
#include "synth/netlist.h"

#include <nlohmann/json.hpp>

// Ordered, so that ports come in the order the module declares them.
using Json = nlohmann::ordered_json;

SourcePlace source_place(const std::string& src) {
  SourcePlace place;
  std::string first = src.substr(0, src.find('|'));
  size_t colon = first.rfind(':');
  if (colon == std::string::npos) return place;
  place.file = first.substr(0, colon);
  int line = 0;
  for (size_t i = colon + 1; i < first.size() && first[i] >= '0' && first[i] <= '9'; ++i) {
    line = line * 10 + (first[i] - '0');
  }
  place.line = line;
  return place;
}

namespace {

std::vector<Bit> read_bits(const Json& bits) {
  std::vector<Bit> read;
  for (const Json& bit : bits) {
    if (bit.is_number_integer()) {
      read.push_back(bit.get<int>());
    } else {
      std::string constant = bit.get<std::string>();
      read.push_back(constant == "0"   ? bit_zero
                     : constant == "1" ? bit_one
                     : constant == "z" ? bit_floating
                                       : bit_undefined);
    }
  }
  return read;
}

SourcePlace place_of(const Json& object) {
  if (!object.contains("attributes")) return {};
  const Json& attributes = object["attributes"];
  if (!attributes.contains("src") || !attributes["src"].is_string()) return {};
  return source_place(attributes["src"].get<std::string>());
}

// A bus bit's name as the source writes it: "q[3]" of a 4-bit q (counted from
// its declared lowest index), the bare name of a single bit.
std::string bit_name(const std::string& net, const Json& object, size_t index, size_t width) {
  if (width == 1) return net;
  int offset = object.contains("offset") ? object["offset"].get<int>() : 0;
  bool upto = object.contains("upto") && object["upto"].get<int>() != 0;
  // With upto the first bit in the list has the highest index: for a 4-bit net at offset 0, index
  // 0 is named [3] with upto and [0] without.
  long at = upto ? offset + static_cast<long>(width - 1 - index) : offset + static_cast<long>(index);
  return net + "[" + std::to_string(at) + "]";
}

}  // namespace

// Fills `netlist` as it goes without clearing it, so the caller should pass an empty one and
// ignore its contents on false.
bool read_netlist(const std::string& text, const std::string& top, Netlist& netlist, std::string& error) {
  try {
    Json document = Json::parse(text);
    const Json& modules = document.at("modules");
    const Json* module = nullptr;
    for (const auto& [name, body] : modules.items()) {
      bool marked_top = body.contains("attributes") && body["attributes"].contains("top");
      // An empty `top` takes a module marked top, or the sole module there is; if several are
      // marked, the last one wins.
      if (name == top || (top.empty() && (marked_top || modules.size() == 1))) {
        netlist.top = name;
        module = &body;
      }
    }
    if (module == nullptr) {
      error = "the netlist holds no module " + top;
      return false;
    }
    const Json netnames = module->value("netnames", Json::object());
    const Json ports = module->value("ports", Json::object());
    const Json cells = module->value("cells", Json::object());
    for (const auto& [name, net] : netnames.items()) {
      bool hidden = net.value("hide_name", 0) != 0;
      std::vector<Bit> bits = read_bits(net.at("bits"));
      SourcePlace place = place_of(net);
      // "init" holds one character per bit, the last bit first; x is none.
      std::string init;
      if (net.contains("attributes") && net["attributes"].contains("init") && net["attributes"]["init"].is_string()) {
        init = net["attributes"]["init"].get<std::string>();
      }
      for (size_t i = 0; i < bits.size() && i < init.size(); ++i) {
        // Bit i pairs with the character i places from the end: for "x1", bit 0 is initialised and
        // bit 1 is not.
        char value = init[init.size() - 1 - i];
        if (bits[i] >= 2 && (value == '0' || value == '1')) netlist.initialised[bits[i]] = place;
      }
      for (size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] < 2) continue;
        // The first visible net to carry a bit names it; later aliases don't replace that name.
        if (!hidden && !netlist.bit_names.count(bits[i]))
          netlist.bit_names[bits[i]] = bit_name(name, net, i, bits.size());
        // Hidden nets count here, so a bit without a visible name can still have a place.
        if (place.line != 0 && !netlist.bit_places.count(bits[i])) netlist.bit_places[bits[i]] = place;
      }
    }
    for (const auto& [name, port] : ports.items()) {
      NetPort read;
      read.name = name;
      std::string direction = port.at("direction").get<std::string>();
      // An inout port matches neither string, so both flags are set.
      read.input = direction != "output";
      read.output = direction != "input";
      read.bits = read_bits(port.at("bits"));
      if (netnames.contains(name)) read.place = place_of(netnames[name]);
      const Json& net = netnames.contains(name) ? netnames[name] : port;
      for (size_t i = 0; i < read.bits.size(); ++i) read.bit_names.push_back(bit_name(name, net, i, read.bits.size()));
      netlist.ports.push_back(read);
    }
    for (const auto& [name, cell] : cells.items()) {
      NetCell read;
      read.name = name;
      read.type = cell.at("type").get<std::string>();
      for (const auto& [pin, bits] : cell.at("connections").items()) read.connections[pin] = read_bits(bits);
      read.place = place_of(cell);
      netlist.cells.push_back(read);
    }
  } catch (const Json::exception& fault) {
    error = std::string("the netlist cannot be read: ") + fault.what();
    return false;
  }
  return true;
}

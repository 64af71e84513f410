#include "frontend/pin_index.h"

#include <cstring>

namespace {

int home_slot(const char (&name)[8]) {
  uint64_t word;
  std::memcpy(&word, name, sizeof word);
  return static_cast<int>((word * 0x9E3779B97F4A7C15ULL) >> 56);
}

int next_slot(int slot) { return (slot + 1) % PinIndex::slots; }

bool same_name(const char (&a)[8], const char (&b)[8]) { return std::memcmp(a, b, sizeof a) == 0; }

// Each name has one slot; a later pin of the same name takes it over.
void insert(PinIndex& index, const PinTable& pins, int pin) {
  const char(&name)[8] = pins.pins[pin].name;
  int slot = home_slot(name);
  while (index.pin[slot] != 0 && !same_name(pins.pins[index.pin[slot]].name, name)) slot = next_slot(slot);
  index.pin[slot] = static_cast<uint8_t>(pin);
}

}  // namespace

void index_pins(const DeviceProfile& device, const PinTable& pins, PinIndex& index) {
  std::memset(index.pin, 0, sizeof index.pin);
  // The pin that find_pin prefers among equal names goes in last.
  for (int i = 1; i <= device.pin_count; ++i) insert(index, pins, device.find_pin_takes_highest ? i : device.pin_count + 1 - i);
}

int find_indexed_pin(const PinIndex& index, const PinTable& pins, const char (&name)[8]) {
  for (int slot = home_slot(name); index.pin[slot] != 0; slot = next_slot(slot)) {
    if (same_name(pins.pins[index.pin[slot]].name, name)) return index.pin[slot];
  }
  return 0;
}

#include "frontend/pin_index.h"

#include <cstring>

#include "base/words.h"

namespace {

uint64_t name_word(const char (&name)[8]) { return load_word(name); }

int home_slot(uint64_t name) { return static_cast<int>((name * 0x9E3779B97F4A7C15ULL) >> 56); }

int next_slot(int slot) { return (slot + 1) % PinIndex::slots; }

// Each name has one slot; a later pin of the same name takes it over.
void insert(PinIndex& index, const PinTable& pins, int pin) {
  uint64_t name = name_word(pins.pins[pin].name);
  int slot = home_slot(name);
  while (index.pin[slot] != 0 && index.name[slot] != name) slot = next_slot(slot);
  index.pin[slot] = static_cast<uint8_t>(pin);
  index.name[slot] = name;
}

}  // namespace

void index_pins(const DeviceProfile& device, const PinTable& pins, PinIndex& index) {
  std::memset(index.pin, 0, sizeof index.pin);
  // The pin that find_pin prefers among equal names goes in last.
  for (int i = 1; i <= device.pin_count; ++i)
    insert(index, pins, device.find_pin_takes_highest ? i : device.pin_count + 1 - i);
}

int find_indexed_pin(const PinIndex& index, const char (&name)[8]) {
  uint64_t word = name_word(name);
  for (int slot = home_slot(word); index.pin[slot] != 0; slot = next_slot(slot)) {
    if (index.name[slot] == word) return index.pin[slot];
  }
  return 0;
}

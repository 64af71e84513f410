#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "frontend/pin_index.h"

namespace {

// A name as the scanner stores it, right-aligned: "     N17" for 17.
void numbered_name(char (&name)[8], unsigned n) {
  char text[16];
  std::snprintf(text, sizeof text, "%7s%u", "N", n);
  std::memcpy(name, text + std::strlen(text) - 8, 8);
}

// The index answers as the pass over the table does, on tables full of repeated
// names (the device's choice among them decides) and for names no pin bears.
TEST(PinIndex, AgreesWithFindPin) {
  for (const DeviceProfile* device : {&zedrax40_profile(), &zedrax84_profile()}) {
    SCOPED_TRACE(device->part_type);
    unsigned seed = 7;
    auto next = [&seed](unsigned range) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % range;
    };
    for (int round = 0; round < 50; ++round) {
      auto pins = std::make_unique<PinTable>();
      for (int pin = 1; pin <= device->pin_count; ++pin) {
        numbered_name(pins->pins[pin].name, next(round % 2 == 0 ? 20 : 1000));
      }
      PinIndex index;
      index_pins(*device, *pins, index);
      for (int n = 0; n < 1000; ++n) {
        char key[8];
        numbered_name(key, static_cast<unsigned>(n));
        ASSERT_EQ(find_indexed_pin(index, key), find_pin(*device, *pins, key)) << "N" << n;
      }
    }
  }
}

}  // namespace

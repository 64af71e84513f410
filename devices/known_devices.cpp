/*
 * Looks up a device profile by index, part type or pin count; both searches go through
 * known_device in index order and return null without a match.
 */
#include "devices/known_devices.h"

#include <cstring>

const DeviceProfile* known_device(int index) {
  return index == 0 ? &zedrax40_profile() : index == 1 ? &zedrax84_profile() : nullptr;
}

const DeviceProfile* device_for_part_type(const char (&part_type)[5]) {
  for (int i = 0; i < known_device_count; ++i) {
    // Exactly five bytes are compared, as part_type has no terminating zero.
    if (std::memcmp(known_device(i)->part_type, part_type, 5) == 0) return known_device(i);
  }
  return nullptr;
}

const DeviceProfile* device_for_pin_count(int pins) {
  for (int i = 0; i < known_device_count; ++i) {
    if (known_device(i)->pin_count == pins) return known_device(i);
  }
  return nullptr;
}

#pragma once
#include "devices/device_profile.h"

// The devices this system knows, in pin-count order.
inline constexpr int known_device_count = 2;
const DeviceProfile* known_device(int index);

// The device whose part type is these 5 characters exactly, or null.
const DeviceProfile* device_for_part_type(const char (&part_type)[5]);

// The device of this pin count, or null.
const DeviceProfile* device_for_pin_count(int pins);

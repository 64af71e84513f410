#pragma once
// The table builders with which the two profiles fill their geometry; used by
// devices/ alone.

#include <initializer_list>

#include "devices/device_profile.h"

void assign_columns(DeviceProfile& device, std::initializer_list<int> pins, std::initializer_list<int> true_columns,
                    int complement_offset);
void assign_pair(DeviceProfile& device, int first_pin, int second_pin, int low_row);
void assign_set(DeviceProfile& device, int set, std::initializer_list<int> pins);

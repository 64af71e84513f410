#pragma once
#include "records/console.h"
#include "devices/device_profile.h"

// Shows the program's name and the commands, always on the console.
void print_catalog(const DeviceProfile& device, Streams& streams);

#pragma once
#include "devices/device_profile.h"
#include "records/console.h"

// Shows the program's name and the commands, always on the console.
void print_catalog(const DeviceProfile& device, Streams& streams);

#pragma once
#include "design/design_text.h"
#include "fuses/fuse_map.h"
#include "records/console.h"

// Prints every cell of the fuse map, the output polarities, the bypass cells and
// the total of blown fuses, in the device's plot layout.
void plot_fuses(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const FuseMap& map);

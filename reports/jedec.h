#pragma once
#include "design/design_text.h"
#include "fuses/fuse_map.h"
#include "records/console.h"

// Writes the fuse map as a JEDEC programming file to the report output.
void write_jedec(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const FuseMap& map);

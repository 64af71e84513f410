#pragma once
#include <string>

#include "compiler/fuse_map.h"
#include "design/design_text.h"

// The fuse map as a JEDEC file that today's readers take: STX, a note naming
// the device and the design's first header line, the pin and fuse counts (QP,
// QF), the security (G) and default (F0) fields, the fuse list at the addresses
// of the programs' J file, the fuse checksum (C), ETX and the transmission
// checksum. CR LF line ends; no page eject and no end-of-file padding.
std::string standard_jedec(const DeviceProfile& device, const DesignHeader& header, const FuseMap& map);

#pragma once
#include <string>
#include <string_view>

#include "design/design_text.h"
#include "fuses/fuse_map.h"
#include "jedec/jedec_reader.h"

// What the notes of a standard file name besides the device: the program that
// wrote it with its version ("zedrax 1.0.0"), and the design's first header
// line as its file holds it (empty: no design note).
struct StandardJedecNotes {
  std::string_view program;
  std::string_view design_line;
};

// The design's first header line as its file holds it: family code, part type, text.
std::string first_header_line(const DesignHeader& header);

// A JEDEC file that today's readers take: STX and an empty opening
// field ("*"), N note fields naming the program, the device and part
// type, and the design; the pin and fuse counts (QP, QF), the security (G) and
// default (F0) fields, the fuse list at the addresses of the programs' J file,
// the fuse checksum (C), ETX and the transmission checksum. CR LF line ends; no
// page eject and no end-of-file padding.
std::string standard_jedec(const JedecContents& contents, const StandardJedecNotes& notes);

// The standard file of a compiled design.
std::string standard_jedec(const DeviceProfile& device, const DesignHeader& header, const FuseMap& map,
                           std::string_view program);

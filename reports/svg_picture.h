#pragma once
// The device as a picture: the package with every pin coloured by its role, and
// the fuse map as a grid of product-term rows and input columns. Plain SVG text.

#include <string>

#include "jedec/jedec_reader.h"
#include "frontend/scanner.h"

// Pin names come from `names` (a design's pin table) when given; without them
// the pins show their numbers only and the columns P11 and /P11.
std::string svg_picture(const JedecContents& contents, const PinTable* names);

#pragma once
// The device as a picture: the package with every pin coloured by its role, and
// the fuse map as a grid of product-term rows and input columns, numbered from
// 0 as the fuse plot and the equations view number them. Plain SVG text.

#include <string>

#include "compiler/design_state.h"
#include "jedec/jedec_reader.h"

// Pin names come from `design` (its pin list, as the pinout drawing shows
// them) when given; without one the pins are named P1, P2, ...
std::string svg_picture(const JedecContents& contents, const DesignState* design);

#pragma once
#include "design/design_text.h"
#include "records/console.h"

// Prints the four header lines and every stored line back to the report output.
void echo_design(Streams& streams, const DesignHeader& header, const DesignText& text);

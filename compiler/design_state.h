#pragma once
// The state of one design from loading to the compiled fuse map: the records
// each stage reads and writes, passed to the stages piece by piece.

#include "compiler/compile_tables.h"
#include "design/design_text.h"
#include "frontend/scanner.h"
#include "fuses/fuse_map.h"

struct DesignState {
  DesignHeader header;
  DesignText text;
  PinTable pins;
  ScanState scan;
  FuseMap fuses;
  CompileTables tables;
};

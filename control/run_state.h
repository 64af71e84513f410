#pragma once
// All state of a run, owned by the driver and handed to each operation by reference.

#include "compiler/compile_tables.h"
#include "compiler/fuse_map.h"
#include "control/design_text.h"
#include "frontend/scanner.h"

struct RunState {
  char source_name[20];  // also receives the restart answer
  char output_name[20];
  char command;
  DesignHeader header;
  DesignText text;
  PinTable pins;
  ScanCursor cursor;
  ScanFlags flags;
  bool combinatorial;
  FuseMap fuses;
  CompileTables tables;
};

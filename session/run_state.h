#pragma once
// All state of an interactive run, owned by the driver and handed to each
// operation by reference: the design's state and the dialogue's answers.

#include "compiler/design_state.h"

struct RunState : DesignState {
  char source_name[20];  // also receives the restart answer
  char output_name[20];
  char command;
};

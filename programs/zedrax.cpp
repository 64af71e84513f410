// zedrax: the assembler's core for shells, Makefiles and CI, one subcommand per task.
#include "base/platform.h"
#include "programs/command_line.h"

int main(int argc, char** argv) {
  hold_closed_standard_streams();
  prepare_standard_streams();
  return run_command_line(argc, argv);
}

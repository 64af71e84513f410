// zedrax: the assembler's core for shells, Makefiles and CI, one subcommand per task.
#include <iostream>

#include "control/platform.h"
#include "programs/commands.h"

int main(int argc, char** argv) {
  prepare_standard_streams();
  CLI::App app{"Builds VQL designs for the 40-pin device (part type 57K09) and the 84-pin device (93K41).",
               "zedrax"};
  app.set_version_flag("--version", std::string("zedrax ") + ZEDRAX_VERSION);
  app.require_subcommand(0, 1);
  int exit_status = 0;
  add_build_command(app, exit_status);
  add_check_command(app, exit_status);
  add_view_command(app, exit_status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int status = app.exit(e, std::cout, std::cerr);
    return status == 0 ? 0 : exit_usage_or_file;
  }
  if (app.get_subcommands().empty()) {
    std::cerr << "zedrax: a subcommand is required; zedrax --help lists them\n";
    return exit_usage_or_file;
  }
  return exit_status;
}

// zedrax: the assembler's core for shells, Makefiles and CI, one subcommand per task.
#include <iostream>

#include "base/platform.h"
#include "programs/commands.h"

namespace {

// A command-line error in the form of zedrax's other messages, naming the
// subcommand whose help says more.
std::string usage_error(const CLI::App& app, const CLI::ParseError& e) {
  std::string command = "zedrax";
  for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
  std::string text = command + ": error: " + e.what() + "\n";
  for (const std::string& extra : app.remaining(true)) {
    FileIdentity identity;
    bool directory = false;
    if (extra.size() > 1 && extra[0] == '-' && identify_entry(extra.c_str(), identity, directory)) {
      text += "A file whose name begins with \"-\" goes after \"--\" or is written ./" + extra + "\n";
      break;
    }
  }
  return text + "Run \"" + command + " --help\" for more information.\n";
}

// What was printed has to have reached standard output: a view or a listing
// lost on a full disk is a failed run.
int flushed(int status) {
  if (std::cout.flush()) return status;
  std::cerr << "zedrax: error: cannot write to standard output\n";
  return exit_usage_or_file;
}

}  // namespace

int main(int argc, char** argv) {
  hold_closed_standard_streams();
  prepare_standard_streams();
  CLI::App app{"Builds VQL designs for the 40-pin device (part type 57K09) and the 84-pin device (93K41).",
               "zedrax"};
  app.set_version_flag("--version", program_and_version);
  app.require_subcommand(0, 1);
  int exit_status = 0;
  add_build_command(app, exit_status);
  add_check_command(app, exit_status);
  add_view_command(app, exit_status);
  add_convert_command(app, exit_status);
  add_sim_command(app, exit_status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return flushed(app.exit(e, std::cout, std::cerr));  // --help, --version
    std::cerr << usage_error(app, e);
    return exit_usage_or_file;
  }
  if (app.get_subcommands().empty()) {
    std::cerr << "zedrax: a subcommand is required; zedrax --help lists them\n";
    return exit_usage_or_file;
  }
  return flushed(exit_status);
}

// zedrax's command line: one subcommand per task, parsed and run.
#include "programs/command_line.h"

#include <iostream>

#include "base/platform.h"
#include "cli/wording.h"
#include "programs/commands.h"

namespace {

std::vector<std::string> subcommand_names(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(sub->get_name());
  return names;
}

// How many arguments name `option`: "-o", "--output", "--output=X".
int times_given(const CLI::Option& option, const std::vector<std::string>& args) {
  int count = 0;
  for (const std::string& arg : args) {
    std::string name = arg.substr(0, arg.find('='));
    if (name.size() > 1 && name[0] == '-' && option.check_name(name)) ++count;
  }
  return count;
}

// What went wrong: the usual mistakes as kinds of their own, else CLI11's own text.
Diagnostic what_is_wrong(const CLI::App& app, const CLI::App& command, const CLI::ParseError& e,
                         const std::vector<std::string>& args) {
  using enum DiagnosticKind;
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    std::vector<std::string> extras = command.remaining(true);
    for (const std::string& extra : extras) {
      if (extra.size() > 1 && extra[0] == '-') return command_error(option_unknown, extra);
    }
    if (extras.empty()) return command_error(parse_failed, e.what());
    if (&command == &app) {
      return {.kind = subcommand_unknown, .facts = {.text = extras.front(), .names = subcommand_names(app)}};
    }
    return command_error(argument_unexpected, extras.front());
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
    std::string what = e.what();
    std::string name = what.substr(0, what.find(": "));
    for (const CLI::Option* option : command.get_options()) {
      if (option->get_name() != name) continue;
      if (times_given(*option, args) > 1) return command_error(option_repeated, name);
      return command_error(option_needs_value, name, option->get_type_name());
    }
  }
  return command_error(parse_failed, e.what());
}

// A command-line error in the form of zedrax's other messages, naming the
// subcommand whose help says more.
std::string usage_error(const CLI::App& app, const CLI::ParseError& e, const std::vector<std::string>& args) {
  std::string command = "zedrax";
  const CLI::App* chosen = &app;
  for (const CLI::App* sub : app.get_subcommands()) {
    command += " " + sub->get_name();
    chosen = sub;
  }
  std::string text = diagnostic_text(what_is_wrong(app, *chosen, e, args), command);
  for (const std::string& extra : app.remaining(true)) {
    FileIdentity identity;
    bool directory = false;
    if (extra.size() > 1 && extra[0] == '-' && identify_entry(extra.c_str(), identity, directory)) {
      text += dash_name_hint(extra) + "\n";
      break;
    }
  }
  return text + help_hint(command) + "\n";
}

// What was printed has to have reached standard output: a view or a listing
// lost on a full disk is a failed run. A reader that went away early (`| head`)
// took what it wanted, so the run ends as if everything had been read.
int flushed(int status) {
  if (std::cout.flush() || standard_output_reader_gone()) return status;
  print_diagnostics({command_error(DiagnosticKind::standard_output_unwritable)}, "zedrax");
  return exit_usage_or_file;
}

}  // namespace

int run_command_line(int argc, char** argv) {
  CLI::App app{"Builds VQL designs for the 40-pin device (part type 57K09) and the 84-pin device (93K41).", "zedrax"};
  app.set_version_flag("--version", program_and_version);
  app.require_subcommand(0, 1);
  int exit_status = 0;
  add_build_command(app, exit_status);
  add_check_command(app, exit_status);
  add_view_command(app, exit_status);
  add_convert_command(app, exit_status);
  add_sim_command(app, exit_status);
  add_vectors_command(app, exit_status);
#ifndef ZEDRAX_NO_SYNTH
  add_synth_command(app, exit_status);
#endif
#ifndef ZEDRAX_NO_EQUIV
  add_equiv_command(app, exit_status);
#endif
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return flushed(app.exit(e, std::cout, std::cerr));  // --help, --version
    std::cerr << usage_error(app, e, std::vector<std::string>(argv + 1, argv + argc));
    return exit_usage_or_file;
  }
  if (app.get_subcommands().empty()) {
    Diagnostic missing{.kind = DiagnosticKind::subcommand_missing, .facts = {.names = subcommand_names(app)}};
    std::cerr << diagnostic_text(missing, "zedrax") << help_hint("zedrax") << "\n";
    return exit_usage_or_file;
  }
  return flushed(exit_status);
}

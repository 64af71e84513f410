#pragma once
// zedrax's command line, for the program's entry and the browser's: parses the
// arguments (argv[0] the program's name), runs the subcommand chosen and
// returns the exit status (see programs/commands.h). What it prints goes to
// std::cout and std::cerr.

int run_command_line(int argc, char** argv);

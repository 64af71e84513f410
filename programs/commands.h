#pragma once
// The subcommands of zedrax. Each adds itself to the command line and, when it
// is the one chosen, runs after parsing and sets the program's exit status:
// 0 done, 1 a design has an error, 2 a usage error or a file that cannot be
// read or written.
#include <CLI/CLI.hpp>

inline constexpr int exit_design_error = 1;
inline constexpr int exit_usage_or_file = 2;

void add_build_command(CLI::App& app, int& exit_status);

#pragma once
// The operating-system calls of the command-line program beyond the platform
// layer (control/platform.h): design files opened by path, and outputs written
// under a temporary name in the target's directory and renamed into place, so
// that a failed or interrupted run never leaves a half-written file behind.
// POSIX only for now: the Windows build leaves zedrax out.

#include <string>

#include "control/platform.h"

// Opens an existing regular file for reading; -1, with `error` saying why, when it cannot.
int open_for_reading(const std::string& path, std::string& error);

// True when both paths exist and are one file (by name or through a link).
bool same_file(const std::string& a, const std::string& b);

// A descriptor that takes whatever is written to it and keeps nothing.
int open_discarding_output();

bool write_bytes(int fd, const std::string& bytes);

// An output being written: `fd` is open on `temporary`, which becomes `target`
// at commit_file and disappears at discard_file (or when the program is
// interrupted meanwhile). A writer that closes `fd` itself sets it to -1.
struct PendingFile {
  std::string target;
  std::string temporary;
  int fd = -1;
};

bool begin_file(const std::string& target, PendingFile& file, std::string& error);
bool commit_file(PendingFile& file, std::string& error);
void discard_file(PendingFile& file);

#pragma once
// Helpers shared by the test files: temporary working directories, files as
// bytes, and whole sessions run through the real programs or in-process.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_profile.h"
#include "session/run_state.h"

// A fresh, empty directory under the system's temporary directory, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes `dir` the working directory for the life of the object.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& dir);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::string previous_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// Makes the calling process one without privilege over files it does not own
// (the user "nobody" when it runs as root), or ends it with the exit code below.
constexpr int cannot_become_unprivileged = 125;
void become_unprivileged();

// Limits the size of files that the calling process writes to `bytes`; a write
// beyond the limit is refused (SIGXFSZ ignored) instead of killing the process.
void limit_file_size(long bytes);

// Runs `body` in a child process made unprivileged and returns its exit code,
// 128 + the signal when it was killed (a child still running after 20 seconds
// is), or nothing when no such process can be had here.
std::optional<int> run_unprivileged(const std::function<int()>& body);

// Runs a program in `dir` with `input` on its standard input (a pipe) and returns
// everything it wrote to standard output. Fails the test if it does not exit with status 0.
std::string run_binary(const std::string& binary, const std::string& dir, const std::string& input);

// What a program run through pipes left: its standard output, its wait status
// and its peak resident memory.
struct ProcessResult {
  std::string output;
  int status = 0;
  long max_rss_kb = 0;
};
// `in_child` runs in the program's process before it starts (after its change of
// directory), to set limits or drop privileges; a program still running after
// 60 seconds is killed.
ProcessResult run_process(const std::string& binary, const std::string& dir, const std::string& input,
                          const std::function<void()>& in_child = {});

// Runs a program through pipes: types `before`, reads its output until `marker`
// has appeared `times` times, closes the reading end of its standard output (the
// console goes away), then types `after`. Returns the wait status.
int run_binary_losing_console(const std::string& binary, const std::string& dir, const std::string& before,
                              const std::string& marker, int times, const std::string& after);

// What a program run with arguments left: its standard output and error, its
// exit status (-1 when it did not exit normally) and its peak resident memory.
struct CommandResult {
  std::string out;
  std::string err;
  int status = -1;
  long max_rss_kb = 0;
};
// Runs `binary` with `args` in `dir`, standard input empty.
CommandResult run_command(const std::string& binary, const std::vector<std::string>& args, const std::string& dir);
// Runs `binary` with `args` in `dir`, its standard output a pipe whose reader
// goes away early: at once (before the program starts), or after the first line
// (which `out` then holds).
enum class EarlyReader { closes_at_once, reads_a_line };
CommandResult run_command_for_early_reader(const std::string& binary, const std::vector<std::string>& args,
                                           const std::string& dir, EarlyReader reader);
// Runs zedrax with `args` in `dir`.
CommandResult zedrax(const std::vector<std::string>& args, const std::string& dir);

// A standard JEDEC file without its note of the output sets' kinds (as a
// writer that knows no such note leaves it), its transmission checksum summed again.
std::string without_kinds_note(const std::string& standard_file);

// The bytes of examples/NAME; the names of the example designs (*.PLD).
std::string example(const std::string& name);
std::vector<std::string> example_designs();

// Runs a program through pipes: types `before`, reads its output until `marker`
// has appeared `times` times, sends it `signal_number` with its input still
// open, and reads what else it writes until it ends.
ProcessResult run_binary_interrupted(const std::string& binary, const std::string& dir, const std::string& before,
                                     const std::string& marker, int times, int signal_number);

// Runs a program whose standard output is a pipe nobody reads (its reading end
// closed before the start); returns the wait status.
int run_binary_into_closed_pipe(const std::string& binary, const std::string& dir, const std::string& input);

// Runs a program whose standard input is a terminal on which `typed` is typed
// (standard output stays a pipe); returns everything written to standard output,
// or nothing when no pseudo-terminal can be had here.
std::optional<std::string> run_binary_on_terminal(const std::string& binary, const std::string& dir,
                                                  const std::string& typed);

// Runs a whole session in-process, working in `dir`, and returns the console bytes.
// The run's state is left in `run` for inspection.
std::string run_session(const DeviceProfile& device, const std::string& dir, const std::string& input, RunState& run);

// A design file's bytes: the four header lines (CR LF line ends) and the body lines.
std::string design_file(const std::string& family_and_part, const std::string& body);

// The pin list "N01 N02 ... " for pins 1..count, ten names to a line, CR LF line
// ends. A full line stores 40 characters (39 and its closing blank).
std::string numbered_pins(int count);

// A body line naming pins 1..count as given, blank-separated, wrapped into lines of at most 79 characters.
std::string pin_list(const std::string* names, int count);

#pragma once
// The operating system under the programs: the only code that asks which system
// it runs on. CMake builds exactly one of platform_posix.cpp and
// platform_windows.cpp; platform.cpp holds what is built the same on both from
// their calls. Files are descriptors of the C runtime, always binary (the bytes
// on Windows are the bytes on Linux); names are bytes, UTF-8 on Windows.

#include <string>
#include <vector>

// What tells two open files apart: device and inode, or volume serial number and
// file index.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
};

// The descriptors of standard input and output, in POSIX and in the C runtime of Windows.
constexpr int standard_input = 0;
constexpr int standard_output = 1;

// Standard input and output as the programs need them: binary, and a write to a
// console that has gone away fails instead of ending the program.
void prepare_standard_streams();

bool is_terminal(int fd);

// For the interactive programs: on SIGINT, SIGTERM or SIGHUP (unless ignored
// when the program started) `before_ending` runs and the program then ends as
// the signal would have ended it. The handler only notes the signal; it is
// acted on where the program reads or writes the console (`console_in`,
// `console_out`), so `before_ending` runs in the program's own flow, between
// two of its steps, never inside one. Windows has no such signals: its console
// ends the program as before.
void end_on_interrupt(int console_in, int console_out, void (*before_ending)());

// Calls visit(name, context) for each entry of the working directory, "." and ".."
// included. False when the directory cannot be read.
bool list_working_directory(void (*visit)(const char* name, void* context), void* context);

// Opens an entry for reading when it is a regular file, without blocking on
// anything else; -1 otherwise.
int open_regular_file(const char* name, FileIdentity& identity);

// The identity of the file an entry names, links followed. False when it cannot be
// found; `directory` tells whether it is one.
bool identify_entry(const char* name, FileIdentity& identity, bool& directory);

// True when the entry is gone: deleted, or there was none. False when the system
// refuses the delete.
bool remove_entry(const char* name);

// Creates a new, empty, ordinary file for writing, exclusively and never through a
// link: -1 when the name exists, even as a dangling link, or cannot be created.
int create_new_file(const char* name);

// Reads or writes at most `count` bytes; the number moved, 0 at the end of input,
// -1 on a refusal. An interrupted call is repeated.
long read_some(int fd, void* bytes, int count);
long write_some(int fd, const void* bytes, int count);

// The size of the regular file open on `fd`; -1 when it is none or the size is unknown.
long long file_size(int fd);

void close_descriptor(int fd);

// A second descriptor of the same open file; -1 when none can be had.
int duplicate_descriptor(int fd);

// Writes all `count` bytes (or all of `bytes`); false when a write is refused.
bool write_bytes(int fd, const void* bytes, size_t count);
inline bool write_bytes(int fd, const std::string& bytes) { return write_bytes(fd, bytes.data(), bytes.size()); }

// --- Files by path, for the command-line program ---------------------------------

// The characters after which a path's last name begins: "/" on POSIX; "/", "\"
// and a drive's ":" on Windows.
extern const char* const path_separators;

// Opens an existing regular file for reading; -1, with `error` saying why, when it cannot.
int open_for_reading(const std::string& path, std::string& error);

// True when `path` is a regular file in a directory of files (not one of
// devices or of the system's process entries, such as /dev or /proc), so that
// a file named after it can go beside it.
bool is_file_among_files(const std::string& path);

// True when both paths exist and are one file (by name or through a link).
bool same_file(const std::string& a, const std::string& b);

// Standard input, output and error that the caller closed are taken by a
// descriptor open for reading only: no file the program opens lands on one of
// them, and a write meant for them fails as it would have.
void hold_closed_standard_streams();

// The part of a target's last name that a temporary's name keeps: at most 32
// bytes, never a UTF-8 sequence cut, so that the temporary's name is legal
// wherever the target's is.
std::string temporary_name_part(const std::string& name);

// An output being written: `fd` is open on `temporary`, which becomes `target`
// at commit_files and disappears at discard_file (or when a signal that ends
// the program comes meanwhile, a write beyond the file-size limit among them),
// so that a failed or interrupted run never leaves a half-written file behind.
// Several may be pending at once.
struct PendingFile {
  std::string target;
  std::string temporary;
  int fd = -1;
};

// The temporary is made in the target's directory, so that the commit is one
// rename; it takes the mode of the target it replaces, and its owner and group
// where the system lets it, else the mode of a new file. A target that exists
// and is no regular file (a device such as /dev/null or NUL, a FIFO) is written
// directly, never replaced; one that is read-only is refused. False, with
// `error` a complete message ("cannot write TARGET: why", or "cannot create a
// file in DIRECTORY: why" when the directory refuses the temporary).
bool begin_file(const std::string& target, PendingFile& file, std::string& error);

// Puts the written bytes on the disk and closes the file. False, with `error`
// saying why, when that is refused; the file stays pending for discard_file.
bool complete_file(PendingFile& file, std::string& error);

// Makes every completed temporary its target, as nearly at once as the system
// allows: the signals that end the program are held until all are renamed, and
// each directory is put on the disk after. False, with `error` a complete
// message, when a rename is refused (which the writes before make unlikely:
// the directory took the temporary); the renames before it stand and the files
// not yet renamed are discarded.
bool commit_files(std::vector<PendingFile>& files, std::string& error);

void discard_file(PendingFile& file);

// Why the last write that write_some or write_bytes was refused, in the
// system's own words ("No space left on device", "File too large").
std::string write_refusal();
// Whether the last refused write found the reading end of its pipe closed.
bool reader_has_gone();
// Whether standard output is a pipe whose reader has closed it (`| head`): what
// the C++ streams wrote there was refused for no fault of the run.
bool standard_output_reader_gone();

// --- Other programs -----------------------------------------------------------------

// What became of a program run by run_program.
struct ProgramRun {
  bool started = false;
  bool not_found = false;  // no such program on the PATH or at the path given
  int status = -1;         // its exit status; 128 + the signal that ended it
  std::string error;       // why it did not start
};

// Runs `command` (the program, found on the PATH unless it holds a path, then its
// arguments, each passed as it is) and waits for it. Its standard input reads
// nothing; its standard output and error both go to the file `log`, created or
// replaced.
ProgramRun run_program(const std::vector<std::string>& command, const std::string& log);

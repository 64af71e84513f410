#include "base/platform.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

namespace {

// Names are UTF-8 in the program and UTF-16 for the system; a name that is not
// UTF-8 becomes empty, which names nothing.
std::wstring wide_path(const std::string& path) {
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide.data(), n);
  wide.pop_back();
  return wide;
}

HANDLE open_handle(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return CreateFileW(wide_path(name).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

void fill_identity(const BY_HANDLE_FILE_INFORMATION& info, FileIdentity& identity) {
  identity.device = info.dwVolumeSerialNumber;
  identity.inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// A descriptor of the C runtime for a handle of a disk file, in binary mode; a
// device (NUL, CON, COM1 and the like answer to any directory) is refused.
int disk_file_descriptor(HANDLE handle, int flags) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

}  // namespace

void prepare_standard_streams() {
  // Windows has no signal for a console that has gone away: the write fails.
  _setmode(standard_input, _O_BINARY);
  _setmode(standard_output, _O_BINARY);
}

bool is_terminal(int fd) {
  // _isatty is true for every character device, NUL among them; only a console
  // has a console mode.
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

void end_on_interrupt(int, int, void (*)()) {}

bool list_working_directory(void (*visit)(const char* name, void* context), void* context) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(L"*", &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // no entry at all
  do {
    char name[MAX_PATH * 3];
    if (WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, sizeof name, nullptr, nullptr) > 0) {
      visit(name, context);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

int open_regular_file(const char* name, FileIdentity& identity) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  HANDLE handle = open_handle(name, GENERIC_READ, share_all, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    CloseHandle(handle);
    return -1;
  }
  fill_identity(info, identity);
  return disk_file_descriptor(handle, _O_RDONLY);
}

bool identify_entry(const char* name, FileIdentity& identity, bool& directory) {
  HANDLE handle = open_handle(name, 0, share_all, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return false;
  fill_identity(info, identity);
  directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

bool remove_entry(const char* name) {
  if (DeleteFileW(wide_path(name).c_str())) return true;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

int create_new_file(const char* name) {
  // CREATE_NEW fails on any existing entry; FILE_FLAG_OPEN_REPARSE_POINT keeps a
  // link from ever being followed.
  HANDLE handle = open_handle(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  return disk_file_descriptor(handle, _O_WRONLY);
}

long read_some(int fd, void* bytes, int count) { return _read(fd, bytes, static_cast<unsigned>(count)); }

long long file_size(int fd) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return GetFileType(handle) == FILE_TYPE_DISK ? _filelengthi64(fd) : -1;
}

namespace {

int refused_write_error = 0;

}  // namespace

long write_some(int fd, const void* bytes, int count) {
  long n = _write(fd, bytes, static_cast<unsigned>(count));
  if (n < 0) refused_write_error = errno;
  return n;
}

std::string write_refusal() { return refused_write_error != 0 ? std::strerror(refused_write_error) : "a write failed"; }

bool reader_has_gone() { return refused_write_error == EPIPE; }

// The C runtime words a write to a pipe whose reader has gone as EPIPE; the
// streams' failed flush is the last call that set errno.
bool standard_output_reader_gone() {
  return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(standard_output))) == FILE_TYPE_PIPE && errno == EPIPE;
}

void close_descriptor(int fd) { _close(fd); }

int duplicate_descriptor(int fd) { return _dup(fd); }

// --- Files by path ------------------------------------------------------------------

const char* const path_separators = "/\\:";

namespace {

// Why the system refused, in the words of the C library, as on POSIX.
std::string refusal(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return std::strerror(EACCES);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return std::strerror(EEXIST);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::strerror(ENOSPC);
    case ERROR_WRITE_PROTECT: return std::strerror(EROFS);
    default: return std::strerror(EIO);
  }
}

// The temporaries being written, deleted when the console is interrupted (Ctrl-C,
// Ctrl-Break, the window closed). A slot's path is complete whenever it is
// marked in use.
constexpr int pending_slots = 8;
wchar_t pending_temporary[pending_slots][4096];
volatile LONG pending[pending_slots];

BOOL WINAPI remove_pending(DWORD) {
  for (int slot = 0; slot < pending_slots; ++slot) {
    if (pending[slot]) DeleteFileW(pending_temporary[slot]);
  }
  return FALSE;  // the system's own handler then ends the program
}

bool remember_pending(const std::wstring& path) {
  if (path.size() >= sizeof pending_temporary[0] / sizeof pending_temporary[0][0]) return false;
  for (int slot = 0; slot < pending_slots; ++slot) {
    if (pending[slot]) continue;
    std::wmemcpy(pending_temporary[slot], path.c_str(), path.size() + 1);
    InterlockedExchange(&pending[slot], 1);
    return true;
  }
  return false;
}

void forget_pending(const std::wstring& path) {
  for (int slot = 0; slot < pending_slots; ++slot) {
    if (pending[slot] && path == pending_temporary[slot]) InterlockedExchange(&pending[slot], 0);
  }
}

// The directory part of a path, separator included: "" for a bare name.
std::string directory_of(const std::string& path) {
  size_t separator = path.find_last_of(path_separators);
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

// An existing target that is no disk file (NUL, CON, a pipe), opened for writing
// in place: true when it is one, `error` set when it is one that cannot be opened.
bool open_in_place(const std::string& target, PendingFile& file, std::string& error) {
  HANDLE handle = open_handle(target.c_str(), GENERIC_WRITE, share_all, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(handle) == FILE_TYPE_DISK) {
    CloseHandle(handle);
    return false;
  }
  file.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (file.fd >= 0) return true;
  CloseHandle(handle);
  error = "cannot write " + target + ": " + std::strerror(errno);
  return false;
}

// Errors of making a file that are the directory's doing, not the target's.
bool directory_refuses(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_DISK_FULL ||
         error == ERROR_HANDLE_DISK_FULL;
}

// The directory part of a path as a message names it: "." for a bare name.
std::string shown_directory(const std::string& path) {
  std::string directory = directory_of(path);
  if (directory.empty()) return ".";
  if (directory.size() > 1 && directory.back() != ':') directory.pop_back();
  return directory;
}

}  // namespace

int open_for_reading(const std::string& path, std::string& error) {
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory open, so that it can be told as one.
  HANDLE handle = open_handle(path.c_str(), GENERIC_READ, share_all, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) {
    error = refusal(GetLastError());
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    error = "it is not a regular file";
  } else if (!GetFileInformationByHandle(handle, &info)) {
    error = refusal(GetLastError());
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "it is a directory";
  } else {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd >= 0) return fd;
    error = std::strerror(errno);
  }
  CloseHandle(handle);
  return -1;
}

bool is_file_among_files(const std::string& path) {
  // A device's name (NUL, CON, \\.\COM1) opens as no disk file.
  HANDLE handle = open_handle(path.c_str(), 0, share_all, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool file = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
              (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(handle);
  return file;
}

void hold_closed_standard_streams() {
  // _open takes the lowest free descriptor, so each closed one is filled in turn.
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) == -1) _open("NUL", _O_RDONLY | _O_BINARY);
  }
}

bool begin_file(const std::string& target, PendingFile& file, std::string& error) {
  static bool watching = SetConsoleCtrlHandler(remove_pending, TRUE) != 0;
  (void)watching;
  file = PendingFile{target, "", -1};
  DWORD attributes = GetFileAttributesW(wide_path(target).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = "cannot write " + target + ": it is read-only";
    return false;
  }
  if (open_in_place(target, file, error)) return true;
  if (!error.empty()) return false;
  std::string stem = directory_of(target) + "." + temporary_name_part(target.substr(directory_of(target).size())) +
                     "." + std::to_string(GetCurrentProcessId()) + "-";
  DWORD refused = ERROR_FILE_EXISTS;
  // A name left by an earlier run of the same process number is passed over.
  for (int attempt = 0; attempt < 100 && refused == ERROR_FILE_EXISTS; ++attempt) {
    std::string temporary = stem + std::to_string(attempt);
    std::wstring wide = wide_path(temporary);
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      refused = GetLastError();
      continue;
    }
    file.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    int refusal_code = file.fd < 0 ? EMFILE : ENAMETOOLONG;
    if (file.fd < 0 || !remember_pending(wide)) {
      if (file.fd >= 0) {
        _close(file.fd);
      } else {
        CloseHandle(handle);
      }
      file.fd = -1;
      DeleteFileW(wide.c_str());
      error = "cannot write " + target + ": " + std::strerror(refusal_code);
      return false;
    }
    file.temporary = temporary;
    return true;
  }
  error =
      (directory_refuses(refused) ? "cannot create a file in " + shown_directory(target) : "cannot write " + target) +
      ": " + refusal(refused);
  return false;
}

bool complete_file(PendingFile& file, std::string& error) {
  bool flushed = file.fd < 0 || file.temporary.empty() || _commit(file.fd) == 0;
  int refused = errno;
  bool closed = file.fd < 0 || _close(file.fd) == 0;
  if (flushed && !closed) refused = errno;
  file.fd = -1;
  if (flushed && closed) return true;
  error = std::strerror(refused);
  return false;
}

bool commit_files(std::vector<PendingFile>& files, std::string& error) {
  // MOVEFILE_WRITE_THROUGH returns once the move is on the disk.
  for (PendingFile& file : files) {
    if (file.temporary.empty()) continue;
    std::wstring temporary = wide_path(file.temporary);
    if (!MoveFileExW(temporary.c_str(), wide_path(file.target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      error = "cannot write " + file.target + ": " + refusal(GetLastError());
      for (PendingFile& left : files) discard_file(left);
      return false;
    }
    forget_pending(temporary);
    file.temporary.clear();
  }
  return true;
}

void discard_file(PendingFile& file) {
  if (file.fd >= 0) close_descriptor(file.fd);
  file.fd = -1;
  if (file.temporary.empty()) return;
  std::wstring temporary = wide_path(file.temporary);
  DeleteFileW(temporary.c_str());
  forget_pending(temporary);
  file.temporary.clear();
}

// --- Other programs -----------------------------------------------------------------

namespace {

// One argument as the C runtime of the program started splits its command line
// again: quoted when it holds a blank or a quote, backslashes doubled before a quote.
std::wstring quoted_argument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

std::string system_message(DWORD code) {
  char text[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                 nullptr);
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& command, const std::string& log) {
  ProgramRun run;
  std::wstring line;
  for (const std::string& argument : command)
    line += (line.empty() ? L"" : L" ") + quoted_argument(wide_path(argument));
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE output = CreateFileW(wide_path(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, share_all, &inherit, OPEN_EXISTING, 0, nullptr);
  if (output == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE) {
    run.error = system_message(GetLastError());
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    return run;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  DWORD refusal = started ? 0 : GetLastError();
  CloseHandle(output);
  CloseHandle(input);
  if (!started) {
    run.not_found = refusal == ERROR_FILE_NOT_FOUND || refusal == ERROR_PATH_NOT_FOUND;
    run.error = system_message(refusal);
    return run;
  }
  run.started = true;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  run.status = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

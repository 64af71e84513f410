#include "control/platform.h"

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <fcntl.h>
#include <io.h>
#include <windows.h>


namespace {

// Names are UTF-8 in the program and UTF-16 for the system; a name that cannot be
// converted (or is longer than any entry can be) names nothing.
bool to_wide(const char* name, wchar_t (&wide)[MAX_PATH]) {
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, MAX_PATH) > 0;
}

HANDLE open_handle(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  wchar_t wide[MAX_PATH];
  if (!to_wide(name, wide)) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide, access, share, nullptr, disposition, flags, nullptr);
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
  wchar_t wide[MAX_PATH];
  if (!to_wide(name, wide)) return false;
  if (DeleteFileW(wide)) return true;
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

long write_some(int fd, const void* bytes, int count) { return _write(fd, bytes, static_cast<unsigned>(count)); }

void close_descriptor(int fd) { _close(fd); }

#include "session/files.h"

#include <array>
#include <cstring>
#include <string_view>

#include "base/ascii.h"
#include "base/platform.h"

namespace {

// Letters, digits and "$%'-_@~`!(){}^#&".
constexpr std::array<bool, 256> name_chars = [] {
  std::array<bool, 256> chars{};
  for (int c = 0; c < 256; ++c) chars[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  for (unsigned char c : std::string_view("$%'-_@~`!(){}^#&")) chars[c] = true;
  return chars;
}();

bool is_name_char(unsigned char c) { return name_chars[c]; }

// Copies a name with its terminating NUL.
void copy_name(char* dest, const char* name) { std::memcpy(dest, name, std::strlen(name) + 1); }

bool same_ignoring_case(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (upper_ascii(*a) != upper_ascii(*b)) return false;
  }
  return *a == *b;
}

// A search of the working directory for the entry that a name designates: its
// exact spelling first, else the first case-insensitive match in byte order.
struct EntrySearch {
  const char* name;
  char (&entry)[256];
  bool found = false;
  bool exact = false;
};

void consider_entry(const char* candidate, void* context) {
  EntrySearch& search = *static_cast<EntrySearch*>(context);
  if (search.exact || !same_ignoring_case(candidate, search.name)) return;
  std::string_view spelling(candidate);
  search.exact = spelling == search.name;
  if (search.exact || !search.found || spelling < search.entry) {
    copy_name(search.entry, candidate);
    search.found = true;
  }
}

// The directory entry that a name designates; false when there is none.
bool find_entry(const FileName& name, char (&entry)[256]) {
  EntrySearch search{name.text, entry};
  return list_working_directory(consider_entry, &search) && search.found;
}

}  // namespace

FileName parse_file_name(const char typed[20]) {
  int end = 20;
  while (end > 0 && typed[end - 1] == ' ') --end;
  int i = 0;
  if (end >= 2 && upper_ascii(typed[0]) >= 'A' && upper_ascii(typed[0]) <= 'Z' && typed[1] == ':') i = 2;
  auto name_char_at = [&](int at) { return at < end && is_name_char(static_cast<unsigned char>(typed[at])); };
  FileName name;
  for (; name_char_at(i); ++i) {
    if (name.length < 8) name.text[name.length++] = typed[i];
  }
  if (name.length == 0) return name;
  if (i < end && typed[i] == '.') {
    int extension = 0;
    for (++i; name_char_at(i); ++i, ++extension) {
      if (extension == 0) name.text[name.length++] = '.';
      if (extension < 3) name.text[name.length++] = typed[i];
    }
  }
  name.text[name.length] = 0;
  return name;
}

int open_design_file(Streams& streams, const char typed[20]) {
  FileName name = parse_file_name(typed);
  char entry[256];
  if (name.length == 0 || !find_entry(name, entry)) return 1;
  FileIdentity identity;
  int fd = open_regular_file(entry, identity);
  if (fd < 0) return 1;
  attach_stream(streams.design_file, fd);
  copy_name(streams.design_identity.entry_name, entry);
  streams.design_identity.device = identity.device;
  streams.design_identity.inode = identity.inode;
  return 0;
}

int create_output_file(Streams& streams, const char typed[20]) {
  FileName name = parse_file_name(typed);
  if (name.length == 0) return 1;
  char entry[256];
  if (find_entry(name, entry)) {
    const OpenFileIdentity& design = streams.design_identity;
    if (std::string_view(entry) == design.entry_name) return 1;
    FileIdentity identity;
    bool directory = false;
    if (identify_entry(entry, identity, directory)) {
      if (directory) return 1;
      if (identity.device == design.device && identity.inode == design.inode) return 1;
    }
    // A delete the system refuses leaves the old entry standing, and whatever it
    // is (a link, a FIFO) must not receive the reports.
    if (!remove_entry(entry)) return 1;
  }
  // Created exclusively and never through a link: a name that exists again at
  // this moment fails the same way.
  int fd = create_new_file(name.text);
  if (fd < 0) return 1;
  attach_stream(streams.output_file, fd);
  return 0;
}

int close_file(InputStream& stream) { return close_stream(stream) ? 0 : 1; }

int close_file(OutputStream& stream) { return close_stream(stream) ? 0 : 1; }

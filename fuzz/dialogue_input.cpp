/*
 * Plays one typed console session of the assembler inside a scratch directory and returns a
 * description of the rules it broke, empty when it broke none. Typed input and console output live
 * in memfds. After the run, the prompts found in the output are paired with the typed lines to
 * learn which output files were named, and the directory is compared with that set. The comparison
 * also deletes changed files and rewrites the designs, so the next input starts from the same
 * directory.
 */
#include "fuzz/dialogue_input.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "session/driver.h"
#include "session/files.h"

namespace {

std::string read_all(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  return bytes;
}

std::string read_path(const std::string& path) {
  // A symbolic link is refused, and O_NONBLOCK keeps the open from waiting on a FIFO. A failed
  // open looks the same to the caller as an empty file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {};
  std::string bytes = read_all(fd);
  ::close(fd);
  return bytes;
}

void write_path(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(fd);
}

struct DesignFile {
  std::string name;
  std::string bytes;
};

// The scratch directory, made once and removed when the process ends.
struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/zedrax-dialogue-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    path = pattern;
    const std::string source = ZEDRAX_SOURCE_DIR;
    designs = {
        {"DEMO.PLD", read_path(source + "/examples/DEMO.PLD")},
        {"D84.PLD", read_path(source + "/tests/golden/s84_compiled/design.vql")},
        {"BAD.PLD", "VQL57K09 A PIN LIST TOO SHORT\r\n2\r\n3\r\n4\r\nA B C D\r\n"},
    };
    for (const DesignFile& d : designs) {
      // An empty design means that its source could not be read or holds nothing, and the later
      // comparisons would then prove little.
      if (d.bytes.empty()) std::abort();
      write_path(file(d.name), d.bytes);
    }
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  const DesignFile* design(const std::string& name) const {
    for (const DesignFile& d : designs) {
      if (d.name == name) return &d;
    }
    return nullptr;
  }

  std::string path;
  std::vector<DesignFile> designs;
};

// The directory is made on the first call and shared by every later run in the process.
Scratch& scratch() {
  static Scratch s;
  return s;
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

// The console lines that the session can read from `typed`, by the record
// layer's rules: CR, LF and FF end a line, one LF or FF right after a CR belongs
// to it, NULs are skipped, Ctrl-Z ends the input, a last line without its end is
// never read.
std::vector<std::string> console_lines(std::string_view typed) {
  std::vector<std::string> lines;
  std::string line;
  bool after_cr = false;
  for (char c : typed) {
    // NULs are dropped before after_cr is looked at, so CR NUL LF still ends one line, not two.
    if (c == 0) continue;
    if (c == 26) break;
    // Only the character right after a CR can be swallowed: "A\r\n\nB" gives "A" and an empty
    // line, and the unfinished "B" is dropped.
    if (after_cr) {
      after_cr = false;
      if (c == '\n' || c == '\f') continue;
    }
    if (c == '\r' || c == '\n' || c == '\f') {
      lines.push_back(line);
      line.clear();
      after_cr = c == '\r';
    } else {
      line += c;
    }
  }
  return lines;
}

// For each prompt on the console in order, whether it is the output-file prompt.
// Each prompt reads one console line, so the k-th prompt gets the k-th line.
std::vector<bool> output_prompts(std::string_view console) {
  static constexpr std::string_view prompts[] = {
      "OUTPUT FILENAME - PRESS <ENTER> FOR NO OUTPUT FILE ?: ",
      "WHAT IS THE SOURCE FILENAME (d:filename.ext) ?: ",
      "ENTER OPERATION CODE: ",
      "RESTART ZEDRAX (Y/N) ?: ",
  };
  // Offset of each prompt found and whether it asks for the output file. The search goes prompt by
  // prompt, so sorting by offset is what restores console order.
  std::vector<std::pair<size_t, bool>> found;
  for (std::string_view prompt : prompts) {
    bool is_output = prompt == prompts[0];
    for (size_t at = console.find(prompt); at != std::string_view::npos; at = console.find(prompt, at + 1)) {
      found.emplace_back(at, is_output);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<bool> is_output;
  for (const auto& f : found) is_output.push_back(f.second);
  return is_output;
}

// The upper-case 8.3 names typed at the output-file prompts.
std::set<std::string> output_names(std::string_view typed, std::string_view console) {
  std::vector<std::string> lines = console_lines(typed);
  std::vector<bool> is_output = output_prompts(console);
  std::set<std::string> names;
  // The session may stop before using all lines, or show a last prompt that got no line; only
  // complete pairs count.
  for (size_t k = 0; k < is_output.size() && k < lines.size(); ++k) {
    if (!is_output[k]) continue;
    char answer[20];
    // The answer is cut or padded with blanks to exactly 20 characters, filling the array that
    // parse_file_name takes.
    std::string filled = (lines[k] + std::string(20, ' ')).substr(0, 20);
    std::copy(filled.begin(), filled.end(), answer);
    FileName name = parse_file_name(answer);
    if (name.length > 0) names.insert(upper(name.text));
  }
  return names;
}

// Checks the directory against what the session may have done, then puts it
// back as it was.
std::string check_and_restore(const std::set<std::string>& outputs) {
  const Scratch& s = scratch();
  std::string problem;
  std::set<std::string> present, intact;
  DIR* dir = ::opendir(s.path.c_str());
  if (dir == nullptr) std::abort();
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    present.insert(name);
    const DesignFile* design = s.design(name);
    std::string path = s.file(name);
    struct stat st;
    bool regular = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // The type is tested first, so only a regular file with the original bytes counts as an intact
    // design.
    if (design != nullptr && regular && read_path(path) == design->bytes) {
      intact.insert(name);
      continue;
    }
    // Directory names are raised to upper case because the set holds upper-case names. A design
    // file may be overwritten too, if it was named as an output.
    if (outputs.count(upper(name)) == 0) {
      problem += "not named as an output, yet created or changed: " + name + "\n";
    } else if (!regular || st.st_size % 128 != 0) {
      problem += "output file not a multiple of 128 bytes: " + name + "\n";
    }
    // Everything but an intact design goes, allowed outputs included, so that no file carries over
    // into the next run.
    if (::unlink(path.c_str()) != 0) std::abort();
  }
  ::closedir(dir);
  for (const DesignFile& d : s.designs) {
    if (intact.count(d.name) != 0) continue;
    // A design that is present but changed was judged in the loop above; only one missing from the
    // directory is reported here. Both kinds are written back.
    if (present.count(d.name) == 0 && outputs.count(upper(d.name)) == 0) {
      problem += "not named as an output, yet removed: " + d.name + "\n";
    }
    write_path(s.file(d.name), d.bytes);
  }
  return problem;
}

}  // namespace

std::string run_dialogue_input(const uint8_t* data, size_t size) {
  if (size < 1) return {};
  const DeviceProfile& device = (data[0] & 1) ? zedrax84_profile() : zedrax40_profile();
  std::string_view typed(reinterpret_cast<const char*>(data + 1), size - 1);
  const Scratch& s = scratch();

  int in_fd = ::memfd_create("console-in", 0);
  if (::write(in_fd, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) std::abort();
  ::lseek(in_fd, 0, SEEK_SET);
  int out_fd = ::memfd_create("console-out", 0);
  int here = ::open(".", O_RDONLY | O_DIRECTORY);
  // File names without a directory resolve against the working directory, so the session runs
  // inside the scratch one; the descriptor `here` leads back afterwards.
  if (in_fd < 0 || out_fd < 0 || here < 0 || ::chdir(s.path.c_str()) != 0) std::abort();

  std::string problem;
  {
    auto streams = std::make_unique<Streams>();
    auto run = std::make_unique<RunState>();
    setup_streams(*streams, in_fd, out_fd);
    run_assembler(device, *streams, *run);
    // Looked at before close_stream is called, while the stream is still as the session left it.
    if (streams->output_file.open && streams->output_file.used != 0) {
      problem += "the run ended with bytes of the output file not written\n";
    }
    close_stream(streams->design_file);
    close_stream(streams->output_file);
  }
  if (::fchdir(here) != 0) std::abort();
  ::close(here);
  ::close(in_fd);

  ::lseek(out_fd, 0, SEEK_SET);
  std::string console = read_all(out_fd);
  ::close(out_fd);
  return problem + check_and_restore(output_names(typed, console));
}

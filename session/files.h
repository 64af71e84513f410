#pragma once
// The two files of a cycle. A name is the 20 characters typed at a prompt; it has
// the form "d:filename.ext" and names an entry of the working directory, matched
// without regard to case (see README). Status 0 = done, 1 = failed; nothing is
// printed here.

#include "records/console.h"

// The 8.3 name that a typed name designates: drive dropped, base cut after 8
// characters, extension after 3. Empty when the name is unusable.
struct FileName {
  char text[13] = {};
  int length = 0;
};
FileName parse_file_name(const char typed[20]);

int open_design_file(Streams& streams, const char typed[20]);

// Fails, deleting nothing, when the name designates the design file opened in
// this cycle or a directory; otherwise replaces any file of that name by a new,
// empty one. Fails too when that delete is refused, or when the name exists
// again by the time the new file is created.
int create_output_file(Streams& streams, const char typed[20]);

// Closing the output file pads its last block with one Ctrl-Z and NULs.
int close_file(InputStream& stream);
int close_file(OutputStream& stream);

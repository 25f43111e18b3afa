// The buffer of a text file, shared by its reading and writing halves.
#pragma once

#include "rt/textfile.h"

namespace rt {

// Asks the host for up to 128 more characters; false at the physical end.
bool refillBuffer(TextFile& file);

// Hands the buffered text on (host or console) and empties the buffer; a
// failure is recorded in pendingError.
void handOverBuffer(TextFile& file);

// The next character without consuming it, -1 at the physical end.
inline int peekChar(TextFile& file) {
  if (file.pos == file.end && !refillBuffer(file)) return -1;
  return file.buffer[file.pos];
}

}  // namespace rt

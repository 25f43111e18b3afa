// The buffer of a text file, shared by its reading and writing halves.
#pragma once

#include "rt/textfile.h"

namespace rt {

// Brings in the next characters (64 KB of a file on disk, at most 128 from
// any other stream) as the window; false at the physical end.
[[nodiscard]] bool refillBuffer(TextFile& file);

// Hands the buffered text on (host or console) and empties the buffer; a
// failure is recorded in pendingError.
void handOverBuffer(TextFile& file);

// A file opened for reading, after the open emptied its buffer: no line
// ends seen, nothing before the first character.
void startReading(TextFile& file);

// The window holds new characters (a refill, or standard input's carry):
// finds the first LF whose kind the file has still to record.
void startWindow(TextFile& file);

// Records the kinds of the LFs that reads have passed over; see nextLineFeed.
void recordLineEnds(TextFile& file);
inline void settleLineEnds(TextFile& file) {
  if (file.pos > file.nextLineFeed) recordLineEnds(file);
}

// The next character without consuming it, -1 at the physical end.
[[nodiscard]] inline int peekChar(TextFile& file) {
  if (file.pos == file.end && !refillBuffer(file)) return -1;
  return file.window[file.pos];
}

}  // namespace rt

// The bytes of a display file as the BBS shows them: "@X" and two
// hexadecimal digits (background, then foreground) change the colours, CR LF
// ends a line, character 26 ends the file, a form feed (clear screen) and
// the bell show nothing, every other byte is a character.
#pragma once

#include <cstdint>

#include "screen.h"

namespace bbsview {

// What has been read of a code or a line end that may still go on; the
// bytes come one at a time, so a code may span two reads.
struct DisplayReader {
  char held[3] = {};  // "@", "@X" or "@X" and one digit
  int heldCount = 0;
  bool afterCr = false;  // an LF next belongs to the line end
  bool ended = false;    // character 26 seen: nothing more is shown
};

void readByte(DisplayReader& reader, Screen& screen, std::uint8_t byte);

// The end of the file: an unfinished code is shown as text.
void finishReading(DisplayReader& reader, Screen& screen);

}  // namespace bbsview

// A number that readInteger could not take (106), kept by the text layer
// (textread.cpp) for the line on standard error that the failure causes
// (failurecause.cpp) write: the token, the field that readNumberField
// names, and where the token ended in its file, so that the line it stands
// on can be found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rt {

struct BadNumber {
  bool onDisk = false;    // a file that can be read again for its line
  bool lfAsCrLf = false;  // lone LFs came in as CR LF (DOS_LINE_ENDS=any)
  char name[80] = {};     // the file's bound name
  char token[32] = {};
  std::size_t length = 0;
  std::uint64_t bytesRead = 0;  // host bytes read from the file so far
  std::uint32_t endsAfter = 0;  // line ends read in but not yet consumed
};

// Keeps the number for the line of the next failure with 106 on its file.
void noteBadNumber(const BadNumber& number);

// What the line calls the number ("the file size"): set while
// readNumberField reads, empty otherwise ("the text").
void nameNumberField(std::string_view field);

}  // namespace rt

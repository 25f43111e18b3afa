// Message numbers: the names N.MSG in the netmail directory, N from 1 to
// 32767 in decimal.
#pragma once

#include <cstdint>

#include "rt/recordfile.h"
#include "rt/shortstring.h"

namespace pellucid {

inline constexpr std::int16_t lastMessageNumber = 32767;

// Bit n is set when a name for number n exists in the directory.
struct MessageNumbers {
  std::uint64_t taken[(lastMessageNumber + 1) / 64];
};

// netmailDir, one backslash, the number in decimal and ".MSG".
rt::ShortString messageFileName(const rt::ShortString& netmailDir, std::int16_t number);

// The lowest number whose name exists in no case, from one pass over the
// directory; numbers records the names found. Ends the run with 215 when
// every number is taken.
std::int16_t findFreeMessageNumber(const rt::ShortString& netmailDir, MessageNumbers& numbers);

// Creates the message file for number, never over an existing file: a name
// that appeared since the search sends it on to the next free number. The
// file is left open in message; returns the number it got.
std::int16_t createMessageFile(const rt::ShortString& netmailDir, std::int16_t number,
                               MessageNumbers& numbers, rt::RecordFile& message);

}  // namespace pellucid

// Message numbers: the names N.MSG in the netmail directory, N from 1 to
// 32767 in decimal.
#pragma once

#include <cstdint>

#include "rt/recordfile.h"
#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace pellucid {

inline constexpr std::int16_t lastMessageNumber = 32767;

// Bit n is set when a name for number n exists in the directory.
struct MessageNumbers {
  std::uint64_t taken[(lastMessageNumber + 1) / 64];
};

// The number that a directory entry stands for, 0 for any other name: the
// names this program writes count, 1 to 32767 in decimal without leading
// zeros and ".MSG" in any case.
[[nodiscard]] int messageNumberOfName(const char* name);

// The netmail directory as the message names have it, netmailDir and one
// backslash: the directory that the search lists.
inline rt::ShortString messageDirectory(const rt::ShortString& netmailDir) {
  return rt::concat(netmailDir.view(), "\\");
}

// netmailDir, one backslash, the number in decimal and ".MSG".
rt::ShortString messageFileName(const rt::ShortString& netmailDir, std::int16_t number);

// The name for number as createMessageFile binds it. One that assign would
// cut (longer than rt::longestName) would be some other file, maybe in another
// directory: it stops the run (201). A step of its own, so that a check
// meets the stop where the run does.
rt::ShortString wholeMessageFileName(const rt::ShortString& netmailDir, std::int16_t number);

// The lowest number whose name exists in no case, from one pass over the
// directory; numbers records the names found. Ends the run with 215 when
// every number is taken.
std::int16_t findFreeMessageNumber(const rt::ShortString& netmailDir, MessageNumbers& numbers);

// The message being written: staged under a temporary name in the netmail
// directory (no ".MSG" name, so no mail processor takes it), and numbered
// when it is published. Its header is written as a record, the text after
// it as text: two files of the one staged name, opened one after the other.
struct MessageFile {
  rt::RecordFile file;  // bound to the message's name; holds the stage
  rt::TextFile text;    // the same name, for the text after the header
  rt::ShortString netmailDir;
  MessageNumbers numbers;   // the names found, and the numbers tried since
  std::int16_t number = 0;  // the number the name has
};

// Creates the message file for number, staged: message.file is bound to its
// name and open for writing records. Ends the run with 201 when the name
// would be cut at 79 characters (it would be some other file). In a dry run
// (the check) the stage is only foretold, and the step ends there.
void createMessageFile(const rt::ShortString& netmailDir, std::int16_t number,
                       const MessageNumbers& numbers, MessageFile& message);

// Gives the written message its number: the one it was created for, or,
// when a message of that number appeared meanwhile, the next free one;
// never in place of an existing message. Returns the number it got.
std::int16_t publishMessageFile(MessageFile& message);

}  // namespace pellucid

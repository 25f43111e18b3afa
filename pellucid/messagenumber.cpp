#include "messagenumber.h"

#include <bit>

#include "messageheader.h"
#include "rt/directory.h"
#include "rt/staging.h"

namespace pellucid {

namespace {

using rt::bindsWhole;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isLetter(char c, char small) {
  return (c | 0x20) == small;  // small or its capital, nothing else
}

void markTaken(MessageNumbers& numbers, int number) {
  numbers.taken[number / 64] |= std::uint64_t{1} << (number % 64);
}
}  // namespace
// The number a directory entry stands for, 0 for any other name. Only the
// names this program writes count: no leading zeros, ".MSG" in any case.
int messageNumberOfName(const char* name) {
  if (name[0] < '1' || name[0] > '9') return 0;
  int number = name[0] - '0';
  int digits = 1;
  for (; isDigit(name[digits]); ++digits) {
    if (digits == 5) return 0;
    number = number * 10 + (name[digits] - '0');
  }
  if (number > lastMessageNumber) return 0;
  const char* tail = name + digits;
  bool msg = tail[0] == '.' && isLetter(tail[1], 'm') && isLetter(tail[2], 's') &&
             isLetter(tail[3], 'g') && tail[4] == '\0';
  return msg ? number : 0;
}
namespace {
bool markName(void* context, const char* name) {
  if (int number = messageNumberOfName(name); number != 0) {
    markTaken(*static_cast<MessageNumbers*>(context), number);
  }
  return true;
}

// 0 when every number is taken: the 16-bit counter would run past 32767
// into the negative numbers. A word of 64 numbers at a time.
std::int16_t lowestFree(const MessageNumbers& numbers, int from) {
  constexpr int words = (lastMessageNumber + 1) / 64;
  for (int word = from / 64; word < words; ++word) {
    std::uint64_t free = ~numbers.taken[word];
    if (word == from / 64) free &= ~std::uint64_t{0} << (from % 64);
    if (free != 0) return static_cast<std::int16_t>(word * 64 + std::countr_zero(free));
  }
  return 0;
}

std::int16_t lowestFreeNumber(const MessageNumbers& numbers, int from) {
  std::int16_t number = lowestFree(numbers, from);
  if (number == 0) rt::RunError(rt::err::arithmeticOverflow);
  return number;
}

// Temporary names in the netmail directory: "pellucid-<16 digits>.tmp".
constexpr char stageTag[] = "pellucid";

// The name was taken since the search: the next free number (215 past
// 32767, 201 for a name that would be cut). Runs while the program may be
// ending already, so it reports through code instead of RunError; the
// staging layer keeps the name it writes.
bool nextMessageName(MessageFile& message, char (&name)[80], std::uint16_t& code) {
  markTaken(message.numbers, message.number);
  std::int16_t number = lowestFree(message.numbers, message.number + 1);
  if (number == 0) {
    code = rt::err::arithmeticOverflow;
    return false;
  }
  rt::ShortString text = messageFileName(message.netmailDir, number);
  if (!bindsWhole(text.view())) {
    code = rt::err::rangeError;
    return false;
  }
  for (std::size_t i = 0; i < text.length; ++i) name[i] = text.chars[i];
  name[text.length] = '\0';
  message.number = number;
  return true;
}

}  // namespace

rt::ShortString messageFileName(const rt::ShortString& netmailDir, std::int16_t number) {
  char digits[5];
  int count = 0;
  for (int rest = number; rest != 0 || count == 0; rest /= 10) {
    digits[count++] = static_cast<char>('0' + rest % 10);
  }
  rt::ShortString name = messageDirectory(netmailDir);
  while (count > 0) name = rt::concat(name.view(), {&digits[--count], 1});
  return rt::concat(name.view(), ".MSG");
}

std::int16_t findFreeMessageNumber(const rt::ShortString& netmailDir, MessageNumbers& numbers) {
  numbers = {};
  // The directory as the message names will have it, up to their backslash.
  char directory[256 + 1];
  rt::ShortString prefix = messageDirectory(netmailDir);
  for (std::size_t i = 0; i < prefix.length; ++i) directory[i] = prefix.chars[i];
  directory[prefix.length] = '\0';
  // Every name there, or the run ends naming the directory.
  rt::listDirectory(directory, markName, &numbers);

  return lowestFreeNumber(numbers, 1);
}

void createMessageFile(const rt::ShortString& netmailDir, std::int16_t number,
                       const MessageNumbers& numbers, MessageFile& message) {
  // The name, whole: one that assign would cut stops the run (201) before
  // anything is made.
  rt::ShortString name = wholeMessageFileName(netmailDir, number);
  message.netmailDir = netmailDir;
  message.numbers = numbers;
  message.number = number;
  rt::assign(message.file, name.view());
  rt::openStage<nextMessageName>(message.file, rt::StageMode::exclusive, stageTag, message);
  rt::createRecords(message.file, messageHeaderSize);
  rt::assign(message.text, name.view());
}

std::int16_t publishMessageFile(MessageFile& message) {
  rt::publishStage(message.file);
  // The number of the name that publishStage left in message.file.
  return message.number;
}

rt::ShortString wholeMessageFileName(const rt::ShortString& netmailDir, std::int16_t number) {
  rt::ShortString name = messageFileName(netmailDir, number);
  // assign would cut the name: some other file, maybe in another directory.
  rt::requireWholeName(name.view());
  return name;
}

}  // namespace pellucid

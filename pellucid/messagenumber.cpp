#include "messagenumber.h"

#include "messageheader.h"
#include "rt/dosfile.h"
#include "rt/failure.h"

namespace pellucid {

namespace {

constexpr std::size_t nameMaximum = 79;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isTaken(const MessageNumbers& numbers, int number) {
  return (numbers.taken[number / 64] >> (number % 64) & 1) != 0;
}

void markTaken(MessageNumbers& numbers, int number) {
  numbers.taken[number / 64] |= std::uint64_t{1} << (number % 64);
}

// The number a directory entry stands for, 0 for any other name. Only the
// names this program writes count: no leading zeros, ".MSG" in any case.
int numberOfName(const char* name) {
  if (name[0] < '1' || name[0] > '9') return 0;
  int number = 0;
  int digits = 0;
  for (; isDigit(*name); ++name) {
    if (++digits > 5) return 0;
    number = number * 10 + (*name - '0');
  }
  if (number > lastMessageNumber) return 0;
  for (char c : {'.', 'M', 'S', 'G'}) {
    if (upper(*name++) != c) return 0;
  }
  return *name == '\0' ? number : 0;
}

bool markName(void* context, const char* name) {
  if (int number = numberOfName(name); number != 0) {
    markTaken(*static_cast<MessageNumbers*>(context), number);
  }
  return true;
}

// 215: the 16-bit counter would run past 32767 into the negative numbers.
std::int16_t lowestFreeNumber(const MessageNumbers& numbers, int from) {
  for (int number = from; number <= lastMessageNumber; ++number) {
    if (!isTaken(numbers, number)) return static_cast<std::int16_t>(number);
  }
  rt::RunError(rt::err::arithmeticOverflow);
}

}  // namespace

rt::ShortString messageFileName(const rt::ShortString& netmailDir, std::int16_t number) {
  char digits[5];
  int count = 0;
  for (int rest = number; rest != 0 || count == 0; rest /= 10) {
    digits[count++] = static_cast<char>('0' + rest % 10);
  }
  rt::ShortString name = rt::concat(netmailDir.view(), "\\");
  while (count > 0) name = rt::concat(name.view(), {&digits[--count], 1});
  return rt::concat(name.view(), ".MSG");
}

std::int16_t findFreeMessageNumber(const rt::ShortString& netmailDir, MessageNumbers& numbers) {
  numbers = {};
  // The directory as the message names will have it, up to their backslash.
  char directory[256 + 1];
  rt::ShortString prefix = rt::concat(netmailDir.view(), "\\");
  for (std::size_t i = 0; i < prefix.length; ++i) directory[i] = prefix.chars[i];
  directory[prefix.length] = '\0';
  if (std::uint16_t code = rt::dosListDirectory(directory, markName, &numbers); code != 0) {
    rt::RunError(code);
  }
  return lowestFreeNumber(numbers, 1);
}

std::int16_t createMessageFile(const rt::ShortString& netmailDir, std::int16_t number,
                               MessageNumbers& numbers, rt::RecordFile& message) {
  for (;;) {
    rt::ShortString name = messageFileName(netmailDir, number);
    // assign would cut the name: some other file, maybe in another directory.
    if (name.length > nameMaximum) rt::RunError(rt::err::rangeError);
    rt::assign(message, name.view());
    rt::unchecked::createNewRecords(message, messageHeaderSize);
    std::uint16_t code = rt::ioResult();
    if (code == 0) return number;
    if (code != rt::err::fileExists) rt::RunError(code);
    markTaken(numbers, number);
    number = lowestFreeNumber(numbers, number + 1);
  }
}

}  // namespace pellucid

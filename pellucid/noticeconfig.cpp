#include "noticeconfig.h"

#include <cstring>

#include "rt/failure.h"
#include "rt/textfile.h"

namespace pellucid {

namespace {

constexpr int lineThreeMaximum = 79;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Times ten plus the digit, kept in 16 bits as the address fields are.
std::uint16_t appendDigit(std::uint16_t value, char digit) {
  return static_cast<std::uint16_t>(value * 10 + (digit - '0'));
}

// The next character of the address. The end of the text (the physical end,
// where readChar would yield 26 for ever, or a character 26) before the
// address is complete would leave the search without end: 106 instead.
char readAddressChar(rt::TextFile& file) {
  if (rt::atEnd(file)) rt::RunError(rt::err::badNumericFormat);
  return rt::readChar(file);
}

// The name keeps at most 35 characters, so that its zero byte still fits.
void readRecipient(rt::TextFile& file, char (&recipient)[recipientSize]) {
  char line[lineThreeMaximum + 1];
  rt::readCharArray(file, line, lineThreeMaximum);
  rt::skipLine(file);
  int length = 0;
  while (length < recipientSize - 1 && line[length] != '\0') ++length;
  std::memset(recipient, ' ', recipientSize);
  std::memcpy(recipient, line, length);
  recipient[length] = '\0';
}

// Everything up to and including the first colon: the zone is not kept.
void skipZone(rt::TextFile& file) {
  while (readAddressChar(file) != ':') {
  }
}

// The digits up to the slash, whatever stands between them.
std::uint16_t readNet(rt::TextFile& file) {
  std::uint16_t net = 0;
  for (char c = readAddressChar(file); c != '/'; c = readAddressChar(file)) {
    if (isDigit(c)) net = appendDigit(net, c);
  }
  return net;
}

// The digits right after the slash; the first other character ends the
// node and is consumed (a point, a blank, a CR). The end of the text ends it
// too and stays, so nothing behind a character 26 is read.
std::uint16_t readNode(rt::TextFile& file) {
  std::uint16_t node = 0;
  while (!rt::atEnd(file)) {
    char c = rt::readChar(file);
    if (!isDigit(c)) break;
    node = appendDigit(node, c);
  }
  return node;
}

}  // namespace

NoticeConfig readNoticeConfig(std::string_view name) {
  NoticeConfig config{};
  rt::TextFile file;
  rt::assign(file, name);
  rt::openRead(file);
  config.logPath = rt::readLine(file, 255);
  config.netmailDir = rt::readLine(file, 255);
  readRecipient(file, config.recipient);
  skipZone(file);
  config.destNet = readNet(file);
  config.destNode = readNode(file);
  config.attribute = static_cast<std::uint16_t>(rt::readInteger(file));
  rt::skipLine(file);
  rt::close(file);
  return config;
}

}  // namespace pellucid

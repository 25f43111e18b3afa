#include "noticeconfig.h"

#include <cstdio>
#include <cstring>

#include "rt/diagnostic.h"
#include "rt/failure.h"
#include "rt/failurecause.h"
#include "rt/inforequest.h"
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

// The next character of the address, as readChar gives it: a character 26
// is returned and passed like any other. The physical end before the
// address is complete, where readChar would yield 26 for ever and the
// search would never end, stops the run with 106 instead; the line on
// standard error says what is missing (missing) and the form to write.
char readAddressChar(rt::TextFile& file, const char* missing) {
  if (rt::atPhysicalEnd(file)) {
    rt::explainNextFailure(missing);
    rt::RunErrorOn(rt::err::badNumericFormat, file.name, 0);
  }
  return rt::readChar(file);
}

constexpr const char* noColon =
    "bad numeric format: no \":\" after line 3, where the address belongs: write zone:net/node";
constexpr const char* noSlash =
    "bad numeric format: the address has no \"/\" after its \":\": write zone:net/node";

// The name keeps at most recipientLength characters.
void readRecipient(rt::TextFile& file, char (&recipient)[recipientSize]) {
  char line[lineThreeMaximum + 1];
  rt::readCharArray(file, line, lineThreeMaximum);
  rt::skipLine(file);
  int length = 0;
  while (length < recipientLength && line[length] != '\0') ++length;
  std::memset(recipient, ' ', recipientSize);
  std::memcpy(recipient, line, length);
  recipient[length] = '\0';
}

// Everything up to and including the first colon. Its digits are the zone,
// which only a check shows: the stored message has no field for it.
std::uint16_t skipZone(rt::TextFile& file) {
  std::uint16_t zone = 0;
  for (char c = readAddressChar(file, noColon); c != ':'; c = readAddressChar(file, noColon)) {
    if (isDigit(c)) zone = appendDigit(zone, c);
  }
  return zone;
}

// The digits up to the slash, whatever stands between them.
std::uint16_t readNet(rt::TextFile& file) {
  std::uint16_t net = 0;
  for (char c = readAddressChar(file, noSlash); c != '/'; c = readAddressChar(file, noSlash)) {
    if (isDigit(c)) net = appendDigit(net, c);
  }
  return net;
}

// The digits right after the slash; the first other character ends the
// node and is consumed (a point, a blank, a CR, a character 26). At the
// physical end readChar yields 26 without moving, which ends it too.
std::uint16_t readNode(rt::TextFile& file) {
  std::uint16_t node = 0;
  for (char c = rt::readChar(file); isDigit(c); c = rt::readChar(file)) {
    node = appendDigit(node, c);
  }
  return node;
}

}  // namespace

void warnIfNotLocal(const NoticeConfig& config) {
  if ((config.attribute & localAttribute) != 0) return;
  char number[8];
  std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(config.attribute));
  rt::writeDiagnostic({"warning: the message attribute ", number,
                       " has no Local bit (256); mail processors will not send the notice"});
}

NoticeConfig readNoticeConfig(std::string_view name) {
  NoticeConfig config{};
  rt::TextFile file;
  rt::assign(file, name);
  if (file.name[0] == '\0') rt::noteTerminalInput("configuration file");
  rt::openRead(file);
  config.logPath = rt::readLine(file, 255);
  config.netmailDir = rt::readLine(file, 255);
  readRecipient(file, config.recipient);
  config.zone = skipZone(file);
  config.destNet = readNet(file);
  config.destNode = readNode(file);
  config.attribute = static_cast<std::uint16_t>(rt::readNumberField(file, "the message attribute"));
  rt::skipLine(file);
  rt::close(file);
  return config;
}

}  // namespace pellucid

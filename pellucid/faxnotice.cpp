#include "faxnotice.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "messagedate.h"
#include "messageheader.h"
#include "rt/staging.h"

namespace pellucid {

namespace {

constexpr std::string_view senderName = "Pellucidator v1.0";
constexpr std::string_view subjectText = "FAX RECEIVED";

// A line that starts with it is a kludge: an order to the mail processor.
constexpr char kludgeMark = '\x01';

// The text, one zero byte, then blanks up to the end of the field.
template <std::size_t size>
void putText(char (&field)[size], std::string_view text) {
  static_assert(size > 0);
  std::memset(field, ' ', size);
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = '\0';
}

void copyLine(rt::TextFile& message, const rt::ShortString& line) {
  rt::writeString(message, line.view(), 0);
  rt::writeLineEnd(message);
}

void putAddress(rt::ShortString& text, std::uint16_t zone, std::uint16_t net, std::uint16_t node) {
  char number[24];
  int length = std::snprintf(number, sizeof number, "%u:%u/%u", unsigned{zone}, unsigned{net},
                             unsigned{node});
  text = rt::concat(text.view(), {number, static_cast<std::size_t>(length)});
}

}  // namespace

StoredMessageHeader buildHeader(const NoticeConfig& config, const OwnAddress& own) {
  StoredMessageHeader header{};
  putText(header.fromUserName, senderName);
  std::memcpy(header.toUserName, config.recipient, sizeof header.toUserName);
  putText(header.subject, subjectText);
  formatMessageDate(localClock(), header.dateTime);
  header.destNode = word(config.destNode);
  header.origNode = word(own.node);
  header.origNet = word(own.net);
  header.destNet = word(config.destNet);
  // The 8 bytes after destNet stay zero: some programs keep zones and
  // points there, others dates; mail processors read the zone from an INTL
  // line instead.
  header.attribute = word(config.attribute);
  return header;
}

bool needsIntlLine(const NoticeConfig& config, const OwnAddress& own) {
  return config.zone != 0 && own.zone != 0 && config.zone != own.zone;
}

rt::ShortString intlLine(const NoticeConfig& config, const OwnAddress& own) {
  rt::ShortString line = rt::shortString(
      "\x01"
      "INTL ");
  putAddress(line, config.zone, config.destNet, config.destNode);
  line = rt::concat(line.view(), " ");
  putAddress(line, own.zone, own.net, own.node);
  return line;
}

rt::ShortString plainText(rt::ShortString line) {
  for (std::size_t i = 0; i < line.length; ++i) {
    if (line.chars[i] == kludgeMark) line.chars[i] = '@';
    if (line.chars[i] == '\0') line.chars[i] = ' ';
  }
  return line;
}

void writeMessageHeader(const NoticeConfig& config, const OwnAddress& own, MessageFile& message) {
  StoredMessageHeader header = buildHeader(config, own);
  // An early end publishes the message only once its header is whole.
  rt::writeRecord(message.file, &header);
  rt::keepStage(message.file);
  rt::close(message.file);
}
void appendNoticeLines(const NoticeConfig& config, const OwnAddress& own, rt::TextFile& log,
                       MessageFile& message) {
  rt::openAppend(message.text);
  if (needsIntlLine(config, own)) copyLine(message.text, intlLine(config, own));
  copyLine(message.text, plainText(readLogLine(log)));
  copyLine(message.text, plainText(readLogLine(log)));
  copyLine(message.text, plainText(readLastLogLine(log)));
  rt::close(message.text);
}

rt::ShortString readLogLine(rt::TextFile& log) {
  return rt::readLine(log, 255);
}

// At least one more line is read, even at the end of the log.
rt::ShortString readLastLogLine(rt::TextFile& log) {
  rt::ShortString last;
  do {
    last = readLogLine(log);
  } while (!rt::atEnd(log));
  return last;
}

}  // namespace pellucid

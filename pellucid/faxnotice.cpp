#include "faxnotice.h"

#include <cstring>
#include <string_view>

#include "messageheader.h"
#include "rt/dosfile.h"

namespace pellucid {

namespace {

// The sending system's FidoNet net and node, fixed when the program is built.
constexpr std::uint16_t ownNet = PELLUCID_OWN_NET;
constexpr std::uint16_t ownNode = PELLUCID_OWN_NODE;

constexpr std::string_view senderName = "Pellucidator v1.0";
constexpr std::string_view subjectText = "FAX RECEIVED";

// The text, one zero byte, then blanks up to the end of the field.
template <std::size_t size>
void putText(char (&field)[size], std::string_view text) {
  static_assert(size > 0);
  std::memset(field, ' ', size);
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = '\0';
}

StoredMessageHeader buildHeader(const NoticeConfig& config) {
  StoredMessageHeader header{};
  putText(header.fromUserName, senderName);
  std::memcpy(header.toUserName, config.recipient, sizeof header.toUserName);
  putText(header.subject, subjectText);
  // Not a date: the letter "a" and zero bytes, whatever the time.
  header.dateTime[0] = 'a';
  header.destNode = word(config.destNode);
  header.origNode = word(ownNode);
  header.origNet = word(ownNet);
  header.destNet = word(config.destNet);
  header.attribute = word(config.attribute);
  return header;
}

void copyLine(rt::TextFile& message, const rt::ShortString& line) {
  rt::writeString(message, line.view(), 0);
  rt::writeLineEnd(message);
}

}  // namespace

void writeFaxNotice(const NoticeConfig& config, rt::TextFile& log, rt::RecordFile& message,
                    int stage) {
  StoredMessageHeader header = buildHeader(config);
  rt::writeRecord(message, &header);
  rt::dosKeepStage(stage);
  rt::close(message);

  rt::TextFile text;
  rt::assign(text, message.name);
  rt::openAppend(text);
  copyLine(text, readLogLine(log));
  copyLine(text, readLogLine(log));
  copyLine(text, readLastLogLine(log));
  rt::close(text);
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

// The netmail notice: the stored-message header and the three text lines
// taken from the fax log.
#pragma once

#include <cstdint>

#include "messageheader.h"
#include "messagenumber.h"
#include "noticeconfig.h"
#include "ownaddress.h"
#include "rt/recordfile.h"
#include "rt/textfile.h"

namespace pellucid {

// The header of the notice from own, dated now (localClock).
StoredMessageHeader buildHeader(const NoticeConfig& config, const OwnAddress& own);

// The stored message has no field for a zone: a destination in another
// zone than own's is named in an INTL kludge line before the text, as
// mail processors read it ("\x01INTL 1:250/10 2:1/2"). A zone of 0 is none
// known: then no line is written, and the mail processor takes its own.
bool needsIntlLine(const NoticeConfig& config, const OwnAddress& own);
rt::ShortString intlLine(const NoticeConfig& config, const OwnAddress& own);

// The size of the notice as writeFaxNotice writes it: the header, then the
// INTL line when there is one (intl not empty) and the three text lines,
// each with CR LF.
inline std::uint32_t noticeSize(const rt::ShortString& intl, const rt::ShortString (&lines)[3]) {
  std::uint32_t size = messageHeaderSize + (intl.length == 0 ? 0 : intl.length + 2);
  for (const rt::ShortString& line : lines) size += line.length + 2;
  return size;
}

// A log line as text: the remote fax machine's station id is in the log,
// and a byte 1 would make a kludge line of it (a routing order), a byte 0
// ends the text for some mail processors. Each byte 1 becomes "@", each
// byte 0 a blank; every other byte stays.
rt::ShortString plainText(rt::ShortString line);

// The log's next line, its first 255 characters.
rt::ShortString readLogLine(rt::TextFile& log);

// The log's last line: lines are read until the log is at its end after one.
rt::ShortString readLastLogLine(rt::TextFile& log);

// Writes the header as one record into the new message (open in
// message.file) and closes it. Once the header is whole, a failure still
// publishes what was written; before, it publishes nothing (a file shorter
// than its header is no message).
void writeMessageHeader(const NoticeConfig& config, const OwnAddress& own, MessageFile& message);

// Appends to the message, after its header, the INTL line when one is
// needed, log line 1, log line 2 and the last log line read, as plain text,
// each with CR LF, and closes it.
void appendNoticeLines(const NoticeConfig& config, const OwnAddress& own, rt::TextFile& log,
                       MessageFile& message);

}  // namespace pellucid

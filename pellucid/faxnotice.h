// The netmail notice: the stored-message header and the three text lines
// taken from the fax log.
#pragma once

#include "noticeconfig.h"
#include "rt/recordfile.h"
#include "rt/textfile.h"

namespace pellucid {

// The log's next line, its first 255 characters.
rt::ShortString readLogLine(rt::TextFile& log);

// The log's last line: lines are read until the log is at its end after one.
rt::ShortString readLastLogLine(rt::TextFile& log);

// Writes the header as one record into the new message file (open in
// message, staged as stage), closes it, then appends log line 1, log line 2
// and the last log line read, each with CR LF, and closes the message. Once
// the header is whole, a failure still publishes what was written; before,
// it publishes nothing (a file shorter than its header is no message).
void writeFaxNotice(const NoticeConfig& config, rt::TextFile& log, rt::RecordFile& message,
                    int stage);

}  // namespace pellucid

// The netmail notice: the stored-message header and the three text lines
// taken from the fax log.
#pragma once

#include "noticeconfig.h"
#include "rt/recordfile.h"
#include "rt/textfile.h"

namespace pellucid {

// Writes the header as one record into the new message file (open in
// message), closes it, then appends log line 1, log line 2 and the last log
// line read, each with CR LF, and closes the message.
void writeFaxNotice(const NoticeConfig& config, rt::TextFile& log, rt::RecordFile& message);

}  // namespace pellucid

#include "homedirectory.h"

#include <cstdint>

#include "rt/recordfile.h"
#include "rt/textfile.h"

namespace quorvel {

namespace {

// The text of the home directory field as a line read would give it: the
// bytes up to the first zero, CR or 26, all 81 when none of them occurs.
// LF and every other byte stay as they are. The field is the whole record,
// and the record is read with the system file's own size
// (systemRecordSize), as the check describes the file.
rt::ShortString fieldText(const std::uint8_t (&field)[systemRecordSize]) {
  rt::ShortString text;
  for (std::uint8_t c : field) {
    if (c == 0 || c == '\r' || c == rt::endOfText) break;
    text.chars[text.length++] = static_cast<char>(c);
  }
  return text;
}

}  // namespace

// The text is taken from the record directly, with no scratch file in the
// current directory that could clobber a file of the same name.
rt::ShortString readHomeDirectory(rt::ShortString dropDirectory) {
  rt::RecordFile system;
  rt::assign(system, rt::concat(dropDirectory.view(), systemFileName).view());
  rt::openRecords(system, systemRecordSize);
  std::uint8_t field[systemRecordSize];
  rt::readRecord(system, field);
  rt::close(system);
  return fieldText(field);
}

}  // namespace quorvel

#include "areaflags.h"

#include <cstdint>

#include "dropfile.h"
#include "rt/failure.h"
#include "rt/recordfile.h"

namespace quorvel {

namespace {

// The scratch record of countRecords takes a record of either file counted:
// the area file's records are the larger.
static_assert(areaRecordSize >= conferenceRecordSize);

// Counts whole records up to the limit; one more stops the run (201) before
// the count could pass what the flag table and the user records allow.
std::int16_t countRecords(rt::ShortString name, std::uint16_t recordSize, int limit) {
  rt::RecordFile file;
  rt::assign(file, name.view());
  rt::openRecords(file, recordSize);
  std::uint8_t scratch[areaRecordSize];
  std::int16_t count = 0;
  while (!rt::atEnd(file)) {
    if (count == limit) rt::RunErrorOn(rt::err::rangeError, file.name, 0);
    rt::readRecord(file, scratch);
    ++count;
  }
  rt::close(file);
  return count;
}

std::uint16_t readWord(rt::RecordFile& file) {
  std::uint8_t bytes[userWordSize];
  rt::readRecord(file, bytes);
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

}  // namespace

std::int16_t countConferences(rt::ShortString homeDirectory) {
  return countRecords(rt::concat(homeDirectory.view(), conferenceFileName), conferenceRecordSize,
                      maxConferences);
}

std::int16_t countFileAreas(rt::ShortString homeDirectory) {
  // At most maxAreas: one flag each in the table.
  return countRecords(rt::concat(homeDirectory.view(), areaFileName), areaRecordSize, maxAreas);
}

AccessFlags readAreaFlags(rt::ShortString dropDirectory, rt::ShortString homeDirectory,
                          std::int16_t conferenceCount, std::int16_t areaCount) {
  // Both counts are at most 999, so a user record has at most 11,988 bytes.
  auto recordSize = static_cast<std::int16_t>(userRecordSize(conferenceCount, areaCount));
  std::int16_t userIndex = readUserIndex(dropDirectory);

  rt::RecordFile users;
  rt::assign(users, rt::concat(homeDirectory.view(), userFileName).view());
  rt::openRecords(users, userWordSize);
  rt::seekRecord(users, std::int32_t{recordSize / userWordSize} * userIndex);
  // The conference groups are read, not skipped: a record cut short among
  // them is a read failure like any other.
  for (std::int16_t c = 1; c <= conferenceCount; ++c) {
    for (std::int16_t w = 1; w <= wordsPerConference; ++w) readWord(users);
  }
  AccessFlags flags;
  for (std::int16_t a = 1; a <= areaCount; ++a) flags.areaFlags[a] = readWord(users) == 1;
  rt::close(users);
  return flags;
}

}  // namespace quorvel

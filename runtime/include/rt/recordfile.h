// Record files: files of fixed-size records, read and written whole.
//
// Every record goes straight to the file: nothing is buffered between the
// operations and the host. Checked and unchecked forms as in textfile.h.
// The operations run while a code is pending; a failure replaces it.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/dosfile.h"
#include "rt/failure.h"

namespace rt {

struct RecordFile {
  char name[80] = {};  // at most 79 characters, zero-terminated
  bool open = false;
  HostFile host;
  std::uint16_t recordSize = 0;
  std::uint32_t position = 0;  // byte offset
  // A size the host reported for the file on disk since the open. The
  // program's own writes only lengthen the file, so atEnd asks the host
  // again only at or past this size.
  std::uint32_t knownSize = 0;
};

void assign(RecordFile& file, std::string_view name);

void openRecords(RecordFile& file, std::uint16_t recordSize, Site site = Site::current());
void createRecords(RecordFile& file, std::uint16_t recordSize, Site site = Site::current());
void readRecord(RecordFile& file, void* buffer, Site site = Site::current());
void writeRecord(RecordFile& file, const void* buffer, Site site = Site::current());
void seekRecord(RecordFile& file, std::int32_t record, Site site = Site::current());
[[nodiscard]] bool atEnd(RecordFile& file, Site site = Site::current());
void close(RecordFile& file, Site site = Site::current());

namespace unchecked {
void openRecords(RecordFile& file, std::uint16_t recordSize);
void createRecords(RecordFile& file, std::uint16_t recordSize);
void readRecord(RecordFile& file, void* buffer);
void writeRecord(RecordFile& file, const void* buffer);
void seekRecord(RecordFile& file, std::int32_t record);
[[nodiscard]] bool atEnd(RecordFile& file);
void close(RecordFile& file);
}  // namespace unchecked

}  // namespace rt

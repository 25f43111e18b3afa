// Record files: files of fixed-size records, read and written whole.
//
// Every record written goes straight to the file. A file on disk is read
// through a block: one transfer brings the bytes of many records, which the
// reads then take from there, and atEnd is answered from the block while it
// holds the whole record at the position (the host is asked for the size
// anywhere else, so that a file that another program shortens ends after
// its last whole record). Standard streams and other streams are read a
// record at a time.
// Checked and unchecked forms as in textfile.h. The operations run while a
// code is pending; a failure replaces it.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/dosfile.h"
#include "rt/failure.h"

namespace rt {

struct RecordFile {
  static constexpr std::uint32_t blockSize = 32 * 1024;

  char name[80] = {};  // at most 79 characters, zero-terminated
  int stage = -1;      // the DOS layer's stage while the name is staged (rt/staging.h)
  bool open = false;
  HostFile host;
  std::uint16_t recordSize = 0;
  std::uint32_t position = 0;  // byte offset
  // A file on disk: block[0, blockLength) holds the file's bytes from
  // blockStart on, as the last transfer found them, and the host's file
  // position is blockStart + blockLength. The position lies in
  // [blockStart, blockStart + blockLength] at all times.
  std::uint64_t blockStart = 0;
  std::uint32_t blockLength = 0;
  std::uint8_t block[blockSize];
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

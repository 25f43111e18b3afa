// Record files: fixed-size records read and written whole, straight to the
// host file. The host's file position follows `position` at all times: it is
// 0 after an open, moves with every transfer and is set by seekRecord.
#include "rt/recordfile.h"

#include "dosname.h"

namespace rt {

namespace {

bool isDisk(const RecordFile& file) {
  return file.host.kind == HostKind::disk;
}

// Opens the host side at record 0; on failure the file stays closed.
void openHost(RecordFile& file, std::uint16_t recordSize, OpenMode mode, int standardStream) {
  if (file.open) unchecked::close(file);
  if (file.name[0] == '\0') {
    file.host = dosStandardStream(standardStream);
  } else if (std::uint16_t code = dosOpen(file.name, mode, file.host); code != 0) {
    setError(code);
    return;
  }
  file.open = true;
  file.recordSize = recordSize;
  file.position = 0;
  file.knownSize = 0;
}

}  // namespace

void assign(RecordFile& file, std::string_view name) {
  // Not meant for an open file; its handle must not be lost even so.
  // The binding has no operation whose failure could carry a close error.
  if (file.open) (void)dosClose(file.host);
  bindName(file.name, name);
  file.open = false;
  file.host = HostFile{};
  file.recordSize = 0;
  file.position = 0;
  file.knownSize = 0;
}

namespace unchecked {

void openRecords(RecordFile& file, std::uint16_t recordSize) {
  openHost(file, recordSize, OpenMode::readWrite, 0);
}

void createRecords(RecordFile& file, std::uint16_t recordSize) {
  openHost(file, recordSize, OpenMode::createTruncate, 1);
}

void readRecord(RecordFile& file, void* buffer) {
  if (!file.open) {
    setError(err::fileNotOpen);
    return;
  }
  // A pipe or terminal may hand over a record in pieces.
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::uint32_t total = 0;
  std::uint16_t code = 0;
  while (total < file.recordSize) {
    std::uint32_t got = 0;
    code = dosRead(file.host, bytes + total, file.recordSize - total, got);
    if (code != 0 || got == 0) break;
    total += got;
  }
  file.position += total;
  if (code != 0) {
    setError(code);
  } else if (total < file.recordSize) {
    setError(err::readFailure);
  }
}

void writeRecord(RecordFile& file, const void* buffer) {
  if (!file.open) {
    setError(err::fileNotOpen);
    return;
  }
  std::uint32_t written = 0;
  std::uint16_t code = dosWrite(file.host, buffer, file.recordSize, written);
  file.position += written;
  if (code != 0) {
    setError(code);
  } else if (written < file.recordSize) {
    setError(err::writeFailure);
  }
}

void seekRecord(RecordFile& file, std::int32_t record) {
  if (!file.open) {
    setError(err::fileNotOpen);
    return;
  }
  // Record number times record size, in 32 bits as the file format has it.
  file.position = static_cast<std::uint32_t>(record) * file.recordSize;
  if (!isDisk(file)) return;
  if (std::uint16_t code = dosSeek(file.host, file.position); code != 0) setError(code);
}

bool atEnd(RecordFile& file) {
  if (!file.open) {
    setError(err::fileNotOpen);
    return false;
  }
  // Before the size last reported the answer is known: a file read record
  // by record asks the host once per pass instead of once per record.
  if (isDisk(file) && file.position < file.knownSize) return false;
  std::uint32_t size = 0;
  if (std::uint16_t code = dosFileSize(file.host, size); code != 0) {
    setError(code);
    return false;
  }
  if (isDisk(file)) file.knownSize = size;
  return file.position >= size;
}

void close(RecordFile& file) {
  if (!file.open) {
    setError(err::fileNotOpen);
    return;
  }
  if (std::uint16_t code = dosClose(file.host); code != 0) setError(code);
  file.open = false;
  file.position = 0;
  file.knownSize = 0;
}

}  // namespace unchecked

// The checked forms, made from the unchecked ones (see checked). An empty
// name stands for standard input (0) when records are read, and for
// standard output (1) when they are written.
void openRecords(RecordFile& file, std::uint16_t recordSize, Site site) {
  checked(site, 0, unchecked::openRecords, file, recordSize);
}
void createRecords(RecordFile& file, std::uint16_t recordSize, Site site) {
  checked(site, 1, unchecked::createRecords, file, recordSize);
}
void readRecord(RecordFile& file, void* buffer, Site site) {
  checked(site, 0, unchecked::readRecord, file, buffer);
}
void writeRecord(RecordFile& file, const void* buffer, Site site) {
  checked(site, 1, unchecked::writeRecord, file, buffer);
}
void seekRecord(RecordFile& file, std::int32_t record, Site site) {
  checked(site, 0, unchecked::seekRecord, file, record);
}
bool atEnd(RecordFile& file, Site site) {
  return checked(site, 0, unchecked::atEnd, file);
}
void close(RecordFile& file, Site site) {
  checked(site, 0, unchecked::close, file);
}

}  // namespace rt

// Record files: fixed-size records read and written whole. Writes go
// straight to the host file. A file on disk is read through its block (see
// RecordFile); any other stream a record at a time, so that nothing is taken
// from it that a later open should find. Without a block the host's file
// position follows `position`: 0 after an open, moved by every transfer and
// set by seekRecord.
#include "rt/recordfile.h"

#include <cstring>

#include "dosname.h"

namespace rt {

namespace {

bool isDisk(const RecordFile& file) {
  return file.host.kind == HostKind::disk;
}

bool readsThroughBlock(const RecordFile& file) {
  return dosMayReadAhead(file.host);
}

std::uint64_t blockEnd(const RecordFile& file) {
  return file.blockStart + file.blockLength;
}

// No bytes held; the host's file position is at.
void emptyBlock(RecordFile& file, std::uint64_t at) {
  file.blockStart = at;
  file.blockLength = 0;
}

// Moves the host's file position to `position` where the block has left it
// elsewhere (a write after reads); the block is emptied there.
std::uint16_t alignHost(RecordFile& file) {
  if (blockEnd(file) == file.position) {
    emptyBlock(file, file.position);
    return 0;
  }
  std::uint16_t code = dosSeek(file.host, file.position);
  emptyBlock(file, file.position);
  return code;
}

// Reads a record's bytes from the block, bringing in the next block when the
// position reaches its end. Returns the bytes placed and the code of a
// failed transfer; fewer bytes and code 0 is the end of the file.
std::uint32_t readThroughBlock(RecordFile& file, std::uint8_t* bytes, std::uint16_t& code) {
  std::uint32_t total = 0;
  code = 0;
  if (file.position < file.blockStart || file.position > blockEnd(file)) {
    // Only after the position wrapped at 4 GB: the host follows it.
    if ((code = alignHost(file)) != 0) return 0;
  }
  while (total < file.recordSize) {
    std::uint64_t end = blockEnd(file);
    if (file.position < end) {
      std::uint32_t held = static_cast<std::uint32_t>(end - file.position);
      std::uint32_t n = file.recordSize - total < held ? file.recordSize - total : held;
      std::memcpy(bytes + total, file.block + (file.position - file.blockStart), n);
      total += n;
      file.position += n;
      continue;
    }
    std::uint32_t got = 0;
    code = dosRead(file.host, file.block, RecordFile::blockSize, got);
    if (code != 0 || got == 0) break;
    file.blockStart = end;
    file.blockLength = got;
  }
  return total;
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
  emptyBlock(file, 0);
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
  emptyBlock(file, 0);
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
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::uint32_t total = 0;
  std::uint16_t code = 0;
  if (readsThroughBlock(file)) {
    total = readThroughBlock(file, bytes, code);
  } else {
    // A pipe or terminal may hand over a record in pieces.
    while (total < file.recordSize) {
      std::uint32_t got = 0;
      code = dosRead(file.host, bytes + total, file.recordSize - total, got);
      if (code != 0 || got == 0) break;
      total += got;
    }
    file.position += total;
  }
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
  if (readsThroughBlock(file)) {
    if (std::uint16_t code = alignHost(file); code != 0) {
      setError(code);
      return;
    }
  }
  std::uint32_t written = 0;
  std::uint16_t code = dosWrite(file.host, buffer, file.recordSize, written);
  file.position += written;
  emptyBlock(file, file.position);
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
  // Inside the block the bytes are at hand: the host stays where it is.
  if (readsThroughBlock(file) && file.position >= file.blockStart &&
      file.position <= blockEnd(file)) {
    return;
  }
  std::uint16_t code = dosSeek(file.host, file.position);
  emptyBlock(file, file.position);
  if (code != 0) setError(code);
}

bool atEnd(RecordFile& file) {
  if (!file.open) {
    setError(err::fileNotOpen);
    return false;
  }
  // A whole record at the position in the block: the file reached past it
  // when the block was read, and the record is read from there. Anywhere
  // else the host says how long the file is now, so that what another
  // program cut off or added since is seen.
  if (readsThroughBlock(file) && file.position >= file.blockStart &&
      std::uint64_t{file.position} + file.recordSize <= blockEnd(file)) {
    return false;
  }
  std::uint32_t size = 0;
  if (std::uint16_t code = dosFileSize(file.host, size); code != 0) {
    setError(code);
    return false;
  }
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
  emptyBlock(file, 0);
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

// The DOS file layer: the host file system with MS-DOS semantics.
//
// DOS names use "\" or "/" as separators, may start with a drive letter
// ("C:"), and are matched against the host's entries without regard to case.
// Every function returns a DOS error number (rt/doserror.h), 0 on success;
// the host's own errors are mapped by one table per host (dosErrorFromHost,
// in posix/dosfile.inc and windows/dosfile.inc).
//
// Drive letters map to host directories through environment variables:
// DOS_DRIVE_C=/srv/bbs makes "C:\MWORK\FAREA.DAT" the host file
// /srv/bbs/MWORK/FAREA.DAT (found in any case). An unmapped drive fails like
// a missing path (3) on POSIX; on Windows it is the Windows drive of that
// letter, so a mapping is needed only where a letter should mean another
// place. New names are created in the spelling the program uses, or as
// DOS_NAME_CASE says: "asis" (default), "lower" or "upper".
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

enum class HostKind : std::uint8_t {
  none,    // not open
  disk,    // a regular file: may be read ahead
  device,  // a character device such as a terminal
  stream,  // a pipe, socket or other stream
};

struct HostFile {
  std::intptr_t handle = -1;
  HostKind kind = HostKind::none;
  bool standard = false;  // one of the process's standard streams: never released
};

enum class OpenMode : std::uint8_t {
  readOnly,         // existing file, read access
  readWrite,        // existing file, read and write access
  createTruncate,   // create, or cut an existing file (in any case) to length 0
  createExclusive,  // create a new file; 80 when a name of any case exists
};

// Read-ahead block of a text file on disk: the text layer asks for 128
// characters at a time, the host sees far larger transfers.
struct ReadAhead {
  static constexpr std::uint32_t size = 64 * 1024;
  std::uint32_t pos = 0;
  std::uint32_t end = 0;
  std::uint8_t data[size];
};

// Prepares the host for the layer (run once by startRuntime).
void dosStartHost();

std::uint16_t dosOpen(const char* dosName, OpenMode mode, HostFile& file);
std::uint16_t dosErase(const char* dosName);

// The host path that a DOS name resolves to, as an open would use it: the
// existing entry in its own spelling, or the name a create would make. On a
// failure (the code is returned) path holds as much as was resolved. path
// has room for size bytes and is always zero-terminated.
std::uint16_t dosHostPath(const char* dosName, char* path, std::size_t size);

// Writes to the process's standard error, ignoring any failure.
void dosWriteStandardError(const char* data, std::uint32_t count);

// The process's standard input (0) or output (1), as a HostFile.
HostFile dosStandardStream(int which);

// Reads up to count bytes; got = 0 is the physical end.
std::uint16_t dosRead(HostFile& file, void* data, std::uint32_t count, std::uint32_t& got);

// Reads through the read-ahead block for disk files, directly otherwise.
std::uint16_t dosReadAhead(HostFile& file, ReadAhead& ahead, void* data, std::uint32_t count,
                           std::uint32_t& got);

// Writes count bytes; written may come back smaller (a full disk).
std::uint16_t dosWrite(HostFile& file, const void* data, std::uint32_t count,
                       std::uint32_t& written);

std::uint16_t dosSeek(HostFile& file, std::uint32_t offset);
std::uint16_t dosSeekEnd(HostFile& file, std::uint32_t& offset);
std::uint16_t dosFileSize(HostFile& file, std::uint32_t& size);

// Releases the handle; standard streams stay open.
std::uint16_t dosClose(HostFile& file);

// Calls visit for every entry name of a directory (in host spelling, without
// "." and ".."); one pass over the directory. visit returns false to stop.
std::uint16_t dosListDirectory(const char* dosDirectory,
                               bool (*visit)(void* context, const char* name), void* context);

// Maps a host error number (errno, or GetLastError on Windows) onto DOS's.
std::uint16_t dosErrorFromHost(int hostError);

}  // namespace rt

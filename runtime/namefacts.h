// What a DOS name comes to on the host, for messages about a failure
// (rt/failurecause.h), and the directory memory's clock for tests.
// Implemented by the DOS file layer (dosfile.cpp).
#pragma once

#include <cstdint>

#include "dosname.h"

namespace rt {

// What a DOS name comes to on the host, for messages about a failure.
enum class NameProblem : std::uint8_t {
  none,                 // resolved: hostPath is the entry, or the name a create would make
  unmappedDrive,        // no DOS_DRIVE_X maps the drive (POSIX); hostPath is empty
  tooLong,              // the name or its host path does not fit; hostPath is empty
  missingDirectory,     // hostPath is the directory on the way that does not exist
  notDirectory,         // hostPath is an entry on the way that is not a directory
  unreadableDirectory,  // hostPath is a directory on the way that cannot be listed
};

struct NameFacts {
  NameProblem problem = NameProblem::none;
  char drive = 0;  // the name's drive letter, 0 for none
  bool exists = false;
  bool directory = false;
  bool readOnly = false;
  bool device = false;  // a device, pipe or socket (found without opening it)
  // The directory that holds the entry (resolved) may not be given new
  // entries by this process: a create there fails with 5.
  bool directoryLocked = false;
  // The entry may not be read by this process: a file it may not open for
  // reading, a directory it may not list.
  bool unreadable = false;
  // The file may not be written by this process, its owner write bit set
  // or not (another user's file, a read-only file system).
  bool unwritable = false;
  // No entry was found because the directory that would hold it may not be
  // listed or searched by this process.
  bool directoryClosed = false;
  // The last host error that the layer turned into a DOS number was a full
  // disk where DOS says 5 (ENOSPC at a create: no blocks or no inodes left).
  bool diskFull = false;
  char hostPath[hostPathMax] = {};
};

// Resolves the name as an open would and says what it found. A host path
// relative to the current directory is given from the current directory,
// so that a message shows where the file was looked for.
void dosExamineName(const char* dosName, NameFacts& facts);

// Whether the last host error that the layer turned into a DOS number was
// a full disk that DOS reports as 5 (ENOSPC at a create). Per host.
bool hostLastErrorWasDiskFull();

// The clock (nanoseconds since 1970) by which the directory memory tells
// whether a directory had been left alone for long enough before it was
// read that its listing is trusted as it is; nullptr for the host's own.
// For tests, whose trees are always made just before they are read: a
// clock a day ahead makes every listing a settled one.
using DirectoryClock = std::int64_t (*)();
void setDirectoryClock(DirectoryClock clock);

}  // namespace rt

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
  static constexpr std::uint64_t unknownSize = ~std::uint64_t{0};

  std::intptr_t handle = -1;
  HostKind kind = HostKind::none;
  bool standard = false;     // one of the process's standard streams: never released
  std::uint32_t serial = 0;  // which dosOpen opened it (0: not counted)
  // A file on disk: its size when dosOpen opened it, where the host tells
  // it with the open (POSIX); unknownSize otherwise.
  std::uint64_t sizeAtOpen = unknownSize;
};

enum class OpenMode : std::uint8_t {
  readOnly,  // existing file, read access
  // Existing file, read access, for text that an unattended run must be
  // able to read to its end: a regular file or the null device. A pipe,
  // FIFO, socket or any other device fails with err::notAFile, without
  // waiting for a writer (a FIFO is opened without blocking, then closed).
  readOnlyFile,
  readWrite,        // existing file, read and write access
  createTruncate,   // create, or cut an existing file (in any case) to length 0
  createExclusive,  // create a new file; 80 when a name of any case exists
};

// Read-ahead block of a text file on disk: the host is asked for 64 KB at
// a time, and the text layer reads the characters where they lie.
struct ReadAhead {
  static constexpr std::uint32_t size = 64 * 1024;
  std::uint8_t data[size];
};

// Prepares the host for the layer (run once by startRuntime).
void dosStartHost();

[[nodiscard]] std::uint16_t dosOpen(const char* dosName, OpenMode mode, HostFile& file);
[[nodiscard]] std::uint16_t dosErase(const char* dosName);

// The host path that a DOS name resolves to, as an open would use it: the
// existing entry in its own spelling, or the name a create would make. On a
// failure (the code is returned) path holds the entry on the way that
// stopped the resolution (empty for an unmapped drive). path
// has room for size bytes and is always zero-terminated.
[[nodiscard]] std::uint16_t dosHostPath(const char* dosName, char* path, std::size_t size);

// Whether one of the process's standard streams (0, 1, 2) is a terminal.
[[nodiscard]] bool dosIsTerminal(int which);
// Whether an open file is a terminal.
[[nodiscard]] bool dosIsTerminalFile(const HostFile& file);

// Writes to the process's standard error, ignoring any failure.
void dosWriteStandardError(const char* data, std::uint32_t count);

// The process's standard input (0) or output (1), as a HostFile.
[[nodiscard]] HostFile dosStandardStream(int which);

// Reads up to count bytes; got = 0 is the physical end.
[[nodiscard]] std::uint16_t dosRead(HostFile& file, void* data, std::uint32_t count,
                                    std::uint32_t& got);

// Whether reads of the file may go through a read-ahead block: a file on
// disk, but not a standard stream, whose later opens must find the bytes
// that this one did not ask for.
[[nodiscard]] inline bool dosMayReadAhead(const HostFile& file) {
  return file.kind == HostKind::disk && !file.standard;
}

// Writes count bytes; written may come back smaller (a full disk).
[[nodiscard]] std::uint16_t dosWrite(HostFile& file, const void* data, std::uint32_t count,
                                     std::uint32_t& written);

[[nodiscard]] std::uint16_t dosSeek(HostFile& file, std::uint32_t offset);
[[nodiscard]] std::uint16_t dosSeekEnd(HostFile& file, std::uint32_t& offset);
[[nodiscard]] std::uint16_t dosFileSize(HostFile& file, std::uint32_t& size);

// Releases the handle; standard streams stay open.
[[nodiscard]] std::uint16_t dosClose(HostFile& file);

// Takes one more handle of the process, held as a file that a run would
// have open at this point (for a dry run, which counts what the run needs
// without making the files): 0, or the code an open would fail with (4
// when the process has no handle left). dosClose releases it.
[[nodiscard]] std::uint16_t dosHoldHandle(HostFile& file);

// The handles that dosOpen gave and dosClose has not released yet are
// counted, so that a dry run can close what a step left open when it stopped
// (a run-time error unwinds it past its closes): dosOpenMark before the
// step, dosCloseSince(mark) after it stopped. A file still holding one of
// those handles then closes as a no-op, never reaching a later file that got
// the same number. Fixed storage: past countedFiles at once, a handle goes
// uncounted and only its own dosClose releases it.
constexpr std::size_t countedFiles = 64;
[[nodiscard]] std::uint32_t dosOpenMark();
void dosCloseSince(std::uint32_t mark);

// Calls visit for every entry name of a directory (in host spelling, without
// "." and ".."); one pass over the directory. visit returns false to stop.
[[nodiscard]] std::uint16_t dosListDirectory(const char* dosDirectory,
                                             bool (*visit)(void* context, const char* name),
                                             void* context);

// Staged files: a file written under a temporary name in the directory of
// its DOS name and put in place whole by one atomic step, so that no other
// program ever sees it half-written, and a run that is killed leaves the
// old file (or no file) rather than a torn one.
//
// While a stage is open, dosOpen and dosErase of its DOS name (the text as
// given) reach the temporary file: through the handle that created it, never
// through its name, which another user of the directory could swap for
// something else (the opens share one position: a program opens a staged
// file once at a time). Temporary names are
// "<tag>-<16 hexadecimal digits>.tmp" in the directory of the final entry;
// a run holds its temporary (a lock on POSIX, an open handle on Windows) for
// as long as the stage is open. Opening a stage removes, in that directory,
// the leftovers with the same tag that no run holds: those of runs that were
// killed. Nothing else is ever removed.
enum class StageMode : std::uint8_t {
  // Put in place of the entry by one rename (or made, when there is none).
  // An existing entry keeps its host spelling, its mode bits and owner, and
  // a symbolic link keeps pointing where it did: its target is replaced.
  // The DOS name fails as a create would: 5 for a read-only entry or a
  // directory, 3 for a missing directory on the way. Not flushed to disk:
  // whole for every reader, but a power loss may lose it. Where a rename
  // cannot put the file in place as it was (InPlace), it is written in place.
  replace,
  // Flushed to disk with its directory, then linked under a name that no
  // entry has in any case, never in place of one; the directory is flushed
  // again, so that the entry survives a power loss. The look-up of the name
  // and the link are made under the directory's lock, so that runs in one
  // directory take their names one at a time; should another spelling of
  // the name appear meanwhile all the same (a writer that takes no lock),
  // the link is taken back and the next name tried.
  exclusive,
};

// Why a replace stage writes its file in place, created or cut and written
// as the DOS program did, instead of beside it: decided when the stage
// opens, before anything is written, and on the rename at the end when the
// host refuses it after all (the whole file is then copied into the entry).
enum class InPlace : std::uint8_t {
  no,               // staged: put in place whole by one rename
  device,           // a device: written as it is, nothing to replace
  closedDirectory,  // the directory takes no new file from this user
  stickyDirectory,  // the directory lets only the file's owner replace it
  mountPoint,       // the file is a mount point of its own (a bind mount)
  renameRefused,    // the host refused the rename that would put it in place
  ownerNotKept,     // a new file could not keep its owner, group and mode
  otherLinks,       // the file has other hard links, which would keep the old text
};

// The reason as a warning gives it ("the directory takes no new file from
// this user"); empty for no and device.
[[nodiscard]] const char* dosInPlaceReason(InPlace way);

// The next DOS name to try when an exclusive stage's name is taken (written
// to name, zero-terminated); false and a code when there is none.
using NextStageName = bool (*)(void* context, char (&name)[80], std::uint16_t& code);

// Opens a stage for dosName: the temporary file exists, empty, when it
// returns 0; stage identifies it. next and context: exclusive stages only.
[[nodiscard]] std::uint16_t dosOpenStage(const char* dosName, StageMode mode, const char* tag,
                                         int& stage, NextStageName next = nullptr,
                                         void* context = nullptr);

// What dosOpenStage would return for dosName (0, or the code it would fail
// with), found without making anything: for a dry run. way (when given)
// tells whether a replace stage would write in place, and why.
std::uint16_t dosCheckStage(const char* dosName, StageMode mode, InPlace* way = nullptr);

// Whether an open replace stage writes its file in place, and why (no for
// other stages). A stage that does says so once on standard error, naming
// the file and the reason, when it opens (or when its rename is refused).
[[nodiscard]] InPlace dosStageInPlace(int stage);

// From now on the stage is published, not discarded, when the program ends
// before dosPublishStage (a run-time error, a halt or the user interrupt).
void dosKeepStage(int stage);

// Puts the temporary file in place (its files must be closed) and closes the
// stage. On a failure the temporary is removed and the code returned.
// publishedName (80 characters), when given, gets the DOS name the file was
// put in place under, or tried last: an exclusive stage's may be a later one
// than it was opened for.
[[nodiscard]] std::uint16_t dosPublishStage(int stage, char* publishedName = nullptr);

// Removes the temporary file and closes the stage.
void dosDiscardStage(int stage);

// Closes every open stage as the program ends: the kept ones are published,
// the others discarded. The second form runs in a signal handler: it only
// renames, links and removes, and tries no other name.
void dosSettleStages();
void dosSettleStagesAtInterrupt();

// Maps a host error number (errno, or GetLastError on Windows) onto DOS's.
[[nodiscard]] std::uint16_t dosErrorFromHost(int hostError);

}  // namespace rt

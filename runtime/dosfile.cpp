// The DOS file layer: portable name handling on top of a few host
// primitives, which live in posix/dosfile.inc (and windows/dosfile.inc).
//
// A DOS name is resolved to a host path component by component. The exact
// spelling is tried first, so a name that exists as written costs no
// directory read; only a miss reads the directory and matches the entries
// without regard to case. Any match is reused: a create never adds a second
// entry that differs from an existing one only in case.
#include "rt/dosfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dosname.h"
#include "namefacts.h"
#include "rt/diagnostic.h"
#include "rt/doserror.h"
#include "rt/settings.h"

namespace rt {

namespace {

// What the host says about one path.
struct HostStat {
  bool exists = false;
  bool directory = false;
  bool readOnly = false;  // the owner write bit is clear, as the DOS attribute
  bool device = false;    // a device, pipe or socket: no file to replace
  // Changes whenever an entry is added, removed or renamed (for directories:
  // device, inode and modification time mixed together).
  std::uint64_t version = 0;
  std::int64_t modified = 0;  // nanoseconds since 1970
};

// A resolved name: the host path, and whether an entry is there.
// On a failure, problem says why, and path holds the entry on the way that
// stopped the resolution (for messages).
struct Resolved {
  char path[hostPathMax];
  HostStat stat;
  NameProblem problem = NameProblem::none;
  char drive = 0;
};

// Host primitives (one implementation per host, included at the end).
HostStat hostStat(const char* path);
int hostListDirectory(const char* path, bool (*visit)(void*, const char*), void* context);
std::uint16_t hostOpen(const char* path, OpenMode mode, bool exists, HostFile& file);
// Opens an existing file (readOnly or readWrite) at path as it is, with no
// look-up before: 0 when the file is open and may be opened in that mode,
// nameAsWritten when the name must be resolved first (no such entry as
// written, a directory, a read-only file, or any failure that the look-up
// may explain otherwise), or the DOS code of the failure.
std::uint16_t hostOpenAsWritten(const char* path, OpenMode mode, HostFile& file);
std::uint16_t hostClose(HostFile& file);  // releases the handle; standard streams stay open
int hostUnlink(const char* path);
const char* hostRootPrefix();  // where a name that starts with a separator begins
// Where the names of a drive that no DOS_DRIVE_X maps begin, when the host
// has drives of its own; false otherwise (the name is then not found, 3).
bool hostNativeDrive(char drive, bool absolute, char (&prefix)[4]);
std::int64_t hostNow();  // nanoseconds since 1970, the clock of HostStat::modified
bool hostIsAbsolute(const char* path);
bool hostCurrentDirectory(char* path, std::size_t size);  // false when it cannot be told

constexpr int nameTaken = -1;
constexpr int nameSwapped = -2;    // the staged file's name stands for another file now
constexpr int renameRefused = -3;  // the host will not replace the entry by a rename
constexpr int nameTooLong = -4;    // a temporary's name would not fit
constexpr std::uint16_t nameAsWritten = 0xFFFF;  // hostOpenAsWritten: resolve the name first

// Host primitives of staged files. Each returns 0, a host error number, or
// one of the codes above.
// The lock is the handle a run holds on its temporary file while it is
// staged; the other runs' clean-up leaves a held temporary alone. Every
// write reaches the file through it: another user of the directory may
// swap the temporary's name for a symbolic link or another file at any
// moment, and the name is trusted for nothing but a look-up that is checked
// against the lock afterwards.
//
// Creates path, a new file (nameTaken when the name exists; a symbolic link
// planted there is never followed), holds it in lock, and gives it the mode
// bits, owner and group of model (when not null); kept says whether the new
// file has all three as model has them.
int hostCreateStaged(const char* path, const char* model, std::intptr_t& lock, bool& kept);
// Opens the staged file again through its lock (temp names it, for a host
// that can only open by name): at its start, cut to length 0 for
// createTruncate.
std::uint16_t hostOpenStaged(const char* temp, std::intptr_t lock, OpenMode mode, HostFile& file);
int hostFlush(std::intptr_t lock);         // the file's data and size to disk
int hostFlushDirectory(const char* path);  // a directory's entries to disk
// Puts the file of lock, named temp, in place of target (which may not
// exist), atomically. nameSwapped when temp does not name that file, and
// nothing was replaced; or when the entry put in place turns out not to be
// that file (the caller puts its own file there again). renameRefused when
// the host will not replace target by a rename (a sticky directory, a mount
// point, another file system): target is as it was.
int hostReplace(const char* temp, const char* target, std::intptr_t& lock);
// Gives the file of lock the name target, failing with nameTaken when the
// name exists, never replacing it; the name temp is gone afterwards.
// nameSwapped when the file has no name left to be linked by (temp was
// swapped) or the linked entry is not the file: nothing was published.
int hostLinkNew(const char* temp, const char* target, std::intptr_t& lock);
// Copies the whole file of lock from into the (empty) file of lock to.
int hostCopyStaged(std::intptr_t from, std::intptr_t to);
// Writes the whole staged file into target in place: created or cut, then
// written, as a program without staging would. temp names the staged file.
int hostCopyInPlace(const char* temp, std::intptr_t& lock, const char* target);
// Why the existing target cannot be replaced by a rename of a new file
// beside it that keeps what the entry has (InPlace::no when it can).
// directory is target's own.
InPlace hostReplaceRefusal(const char* target, const char* directory);
// Whether path names a file other than the one of lock: 1 for another file,
// 0 for that file or no entry.
int hostOtherFile(const char* path, std::intptr_t lock);
// Takes the lock of a directory for this run, waiting while another run
// holds it: 0, or a host error; -1 (lock stays -1) where the host or the
// file system has no such lock.
int hostLockDirectory(const char* path, std::intptr_t& lock);
int hostReleaseLock(std::intptr_t& lock);
// Removes path when no run holds it; a held one, or one in use, stays.
void hostRemoveLeftover(const char* path);
// The entry that a write to path reaches: symbolic links of the last
// component followed (a dangling one to the name it points at).
int hostFinalTarget(const char* path, char (&target)[hostPathMax]);
bool hostMayWrite(const char* path);                 // the process may write the existing file
bool hostMayRead(const char* path, bool directory);  // read a file, list and search a directory
int hostCreateAccess(const char* directory);         // 0 when the process may add entries there
// What writing to the device at path would meet, found by opening it as a
// create does and writing nothing: 0, or the DOS code (101 for a device
// that takes no bytes, such as a full one).
std::uint16_t hostCheckDevice(const char* path);
std::uint64_t hostUniqueNumber();  // differs between runs and calls
// Holds back the user interrupt while a stage changes state, so that its
// handler finds every stage either open or closed, never half way.
void hostHoldInterrupt(bool hold);

struct InterruptHeld {
  InterruptHeld() { hostHoldInterrupt(true); }
  ~InterruptHeld() { hostHoldInterrupt(false); }
  InterruptHeld(const InterruptHeld&) = delete;
  InterruptHeld& operator=(const InterruptHeld&) = delete;
};

// What the last complete read of a directory found: the case-folded hashes
// of its names. While the directory's version is unchanged, a name whose hash
// is not there has no entry in any case, and no second read is needed (a
// netmail directory of thousands of messages is read once, not once per
// probe). Fixed storage; a larger directory is simply not remembered.
//
// File systems stamp times coarsely (a clock tick, or two seconds on FAT), so
// a change right after another one may leave the time as it was. A listing
// of a directory that had been left alone for longer than that before it was
// read is trusted as it is: any later change shows. In a directory that was
// changed just before (a busy netmail directory), a name that the listing
// lacks is also looked up in lower and in upper case, the spellings that
// other programs create, before it counts as absent.
// Every member starts at zero, so that the memory is initialized as the
// program is loaded, untouched until a directory is read (no page of it is
// written at the start).
struct DirectoryMemory {
  static constexpr std::size_t slots = 1 << 16;
  char path[hostPathMax] = {};
  std::uint64_t version = 0;
  bool valid = false;
  bool settled = false;
  std::size_t count = 0;
  // The names' hashes in the order they were read, not deduplicated. A read
  // stores each name's hash once, where a table would have scattered them;
  // a look-up (one for each name a run finds missing) goes through them all,
  // a few microseconds even for a full list, and spares a read of the
  // directory.
  std::uint32_t hashes[slots] = {};
  // The names of the form of a stage's temporary (of any tag), so that a
  // stage opened in the directory finds its leftovers without reading it
  // again; more than fit, and the stage reads it.
  static constexpr std::size_t stagedSlots = 16;
  static constexpr std::size_t stagedLength = 80;
  char staged[stagedSlots][stagedLength] = {};
  std::size_t stagedCount = 0;
  bool stagedOverflow = false;
};

constinit DirectoryMemory memory;

// The clock that tells how long a directory has been left alone.
DirectoryClock directoryClock = hostNow;

constexpr std::size_t uniqueDigits = 16;

// Whether a name ends like a stage's temporary: "-", 16 digits, ".tmp".
bool looksStaged(const char* name, std::size_t length) {
  constexpr std::size_t tail = 1 + uniqueDigits + 4;
  return length > tail && std::strcmp(name + length - 4, ".tmp") == 0 && name[length - tail] == '-';
}

void rememberStaged(const char* name, std::size_t length) {
  if (memory.stagedCount == DirectoryMemory::stagedSlots ||
      length >= DirectoryMemory::stagedLength) {
    memory.stagedOverflow = true;
    return;
  }
  std::memcpy(memory.staged[memory.stagedCount++], name, length + 1);
}

// Eight bytes of a name with the capitals A to Z made small, all at once:
// a byte gets 0x20 where it is below 0x80 and its low seven bits lie from
// 'A' to 'Z' (no addition carries out of its byte).
std::uint64_t lowerAsciiWord(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  std::uint64_t low = w & (0x7f * ones);
  std::uint64_t fromA = low + (0x80 - 'A') * ones;
  std::uint64_t pastZ = low + (0x7f - 'Z') * ones;
  std::uint64_t capitals = fromA & ~pastZ & ~w & (0x80 * ones);
  return w | capitals >> 2;
}

std::uint64_t mixWord(std::uint64_t h, std::uint64_t w) {
  h = (h ^ w) * 0x9e3779b97f4a7c15u;
  return h ^ h >> 29;
}

std::uint64_t loadWord(const char* at) {
  std::uint64_t w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

std::uint64_t loadHalf(const char* at) {
  std::uint32_t w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// A hash of the name that ignores the case of A to Z (never 0), eight bytes
// at a time. The last bytes are read as the word that ends the name, which
// may overlap the one before (a name of 8 to 16 bytes is its first and its
// last word); a name under eight bytes as two halves that may overlap, or
// its first, middle and last bytes. Names that are equal ignoring case have
// the same hash; the length tells the rest apart.
std::uint32_t foldedHash(const char* name, std::size_t length) {
  std::uint64_t h = 0xcbf29ce484222325u ^ length;
  if (length >= 8) {
    std::size_t i = 0;
    for (; i + 16 < length; i += 8) h = mixWord(h, lowerAsciiWord(loadWord(name + i)));
    h = mixWord(h, lowerAsciiWord(loadWord(name + i)));
    h = mixWord(h, lowerAsciiWord(loadWord(name + length - 8)));
  } else if (length >= 4) {
    h = mixWord(h, lowerAsciiWord(loadHalf(name) | loadHalf(name + length - 4) << 32));
  } else if (length > 0) {
    std::uint64_t w = static_cast<unsigned char>(name[0]) |
                      std::uint64_t{static_cast<unsigned char>(name[length / 2])} << 8 |
                      std::uint64_t{static_cast<unsigned char>(name[length - 1])} << 16;
    h = mixWord(h, lowerAsciiWord(w));
  }
  h = (h ^ h >> 32) * 0xd6e8feb86659fd93u;
  auto folded = static_cast<std::uint32_t>(h >> 32);
  return folded == 0 ? 1 : folded;
}

bool remembered(std::uint32_t hash) {
  // In blocks without an early exit, so that the compiler compares four or
  // eight hashes at once.
  constexpr std::size_t block = 256;
  for (std::size_t at = 0; at < memory.count; at += block) {
    std::size_t end = memory.count - at < block ? memory.count : at + block;
    std::uint32_t found = 0;
    for (std::size_t i = at; i < end; ++i) found |= memory.hashes[i] == hash ? ~0u : 0u;
    if (found != 0) return true;
  }
  return false;
}

void remember(std::uint32_t hash) {
  if (!memory.valid) return;
  if (memory.count == DirectoryMemory::slots) {
    // Full: the listing is not remembered.
    memory.valid = false;
    return;
  }
  memory.hashes[memory.count++] = hash;
}

struct Listing {
  bool (*visit)(void*, const char*);
  void* context;
  bool stopped = false;
};

bool rememberAndVisit(void* context, const char* name) {
  auto* listing = static_cast<Listing*>(context);
  std::size_t length = std::strlen(name);
  remember(foldedHash(name, length));
  if (looksStaged(name, length)) rememberStaged(name, length);
  if (listing->visit(listing->context, name)) return true;
  listing->stopped = true;
  return false;
}

// Reads a whole directory through visit, remembering its names when the
// directory did not change while it was read.
int listAndRemember(const char* path, bool (*visit)(void*, const char*), void* context) {
  HostStat before = hostStat(path);
  std::size_t length = std::strlen(path);
  bool fits = length < sizeof memory.path;
  memory.valid = fits;
  memory.count = 0;
  memory.stagedCount = 0;
  memory.stagedOverflow = false;
  Listing listing{visit, context};
  int hostError = hostListDirectory(path, rememberAndVisit, &listing);
  HostStat after = hostStat(path);
  constexpr std::int64_t settlingTime = 3'000'000'000;  // nanoseconds
  memory.valid = memory.valid && hostError == 0 && !listing.stopped && before.exists &&
                 before.version == after.version;
  memory.settled = directoryClock() - after.modified > settlingTime;
  if (memory.valid) {
    std::memcpy(memory.path, path, length + 1);
    memory.version = after.version;
  }
  return hostError;
}

// Whether the remembered listing is that of directory `path` as it is now.
bool listingIsCurrent(const char* path) {
  return memory.valid && std::strcmp(memory.path, path) == 0 &&
         hostStat(path).version == memory.version;
}

// The run added the entry `name` to the directory of a current listing: the
// listing stays usable, with the name in it. Another program's change at
// the same moment would be taken in with the run's own, so the listing
// counts as unsettled: a name it lacks is also looked up in lower and in
// upper case.
void rememberOwnEntry(const char* path, const char* name, std::size_t length) {
  HostStat after = hostStat(path);
  if (!after.exists) {
    memory.valid = false;
    return;
  }
  memory.version = after.version;
  memory.settled = false;
  remember(foldedHash(name, length));
}

bool spellingExists(const char* path, const char* component, std::size_t length,
                    NameCase nameCase) {
  char candidate[hostPathMax];
  std::size_t n = 0;
  char spelled[hostPathMax];
  std::size_t k = spellNewName(component, length, nameCase, spelled, sizeof spelled);
  candidate[0] = '\0';
  if (appendText(candidate, n, path) != 0 || appendComponent(candidate, n, spelled, k) != 0) {
    return true;  // cannot tell: let the caller read the directory
  }
  return hostStat(candidate).exists;
}

// true when the remembered listing proves that `path` has no entry named
// like the component, in any case.
bool knownAbsent(const char* path, std::uint64_t version, const char* component,
                 std::size_t length) {
  if (!memory.valid || memory.version != version || std::strcmp(memory.path, path) != 0 ||
      remembered(foldedHash(component, length))) {
    return false;
  }
  return memory.settled || (!spellingExists(path, component, length, NameCase::lower) &&
                            !spellingExists(path, component, length, NameCase::upper));
}

struct MatchSearch {
  const char* wanted;
  std::size_t wantedLength;
  char found[hostPathMax];
  bool any = false;
};

bool matchEntry(void* context, const char* name) {
  auto* search = static_cast<MatchSearch*>(context);
  if (!sameNameIgnoringCase(name, std::strlen(name), search->wanted, search->wantedLength)) {
    return true;
  }
  // Several spellings of one name: take the smallest, so the choice is stable.
  if (!search->any || std::strcmp(name, search->found) < 0) {
    std::strncpy(search->found, name, sizeof search->found - 1);
    search->found[sizeof search->found - 1] = '\0';
    search->any = true;
  }
  return true;
}

// Finds the entry of directory `path` whose name matches `component` in any
// case; appends the entry's real spelling to `path`. 0, or a DOS error.
std::uint16_t appendMatchingEntry(char* path, std::size_t& length, const char* component,
                                  std::size_t componentLength, bool& found) {
  MatchSearch search;
  search.wanted = component;
  search.wantedLength = componentLength;
  const char* directory = length == 0 ? "." : path;
  HostStat d = hostStat(directory);
  if (d.exists && knownAbsent(directory, d.version, component, componentLength)) {
    found = false;
    return 0;
  }
  int hostError = listAndRemember(directory, matchEntry, &search);
  if (hostError != 0) return dosErrorFromHost(hostError);
  found = search.any;
  if (found) return appendComponent(path, length, search.found, std::strlen(search.found));
  return 0;
}

// A directory on the way that cannot be read hides the rest of the path (3);
// running out of handles or a failing device stays what it is.
std::uint16_t failureOnTheWay(std::uint16_t code) {
  bool hidden = code == err::fileNotFound || code == err::pathNotFound || code == err::accessDenied;
  return hidden ? err::pathNotFound : code;
}

// Resolves a DOS name to a host path. Returns 0 (the path of the existing
// entry, or the path to create, in `r`), 3 when a directory on the way is
// missing, or another DOS error.
std::uint16_t stopped(Resolved& r, NameProblem problem) {
  r.problem = problem;
  if (problem == NameProblem::unmappedDrive || problem == NameProblem::tooLong) r.path[0] = '\0';
  return err::pathNotFound;
}

// The host path of a DOS name as written: the drive's directory, then the
// components as they are. baseLength is where the components begin.
std::uint16_t spellAsWritten(const char* dosName, ParsedName& name, Resolved& r,
                             std::size_t& baseLength) {
  r.path[0] = '\0';
  r.problem = NameProblem::none;
  r.drive = 0;
  if (!parseDosName(dosName, name)) return stopped(r, NameProblem::tooLong);
  r.drive = name.drive;
  std::size_t length = 0;
  if (name.drive != 0) {
    char variable[] = "DOS_DRIVE_X";
    variable[10] = name.drive;
    const char* root = settingValue(variable);
    char native[4];
    if (root == nullptr || root[0] == '\0') {
      if (!hostNativeDrive(name.drive, name.absolute, native)) {
        return stopped(r, NameProblem::unmappedDrive);
      }
      root = native;
    }
    if (appendText(r.path, length, root) != 0) return stopped(r, NameProblem::tooLong);
  } else if (name.absolute) {
    if (appendText(r.path, length, hostRootPrefix()) != 0) return stopped(r, NameProblem::tooLong);
  }
  baseLength = length;
  for (std::size_t i = 0; i < name.count; ++i) {
    if (appendComponent(r.path, length, name.components[i].text, name.components[i].length) != 0) {
      return stopped(r, NameProblem::tooLong);
    }
  }
  if (length == 0 && appendText(r.path, length, ".") != 0) {
    return stopped(r, NameProblem::tooLong);
  }
  return 0;
}

// The component spelled in capitals, DOS's own spelling, appended to path
// and looked up, when the program wrote it with small letters: of all the
// spellings of a name it is the one that sorts first, so that where it
// exists it is what a read of the directory would choose too, and no read
// is needed. On a miss (or nothing to try) path stays as it was.
HostStat statInCapitals(char* path, std::size_t& length, const NameComponent& c) {
  char upper[hostPathMax];
  std::size_t n = spellNewName(c.text, c.length, NameCase::upper, upper, sizeof upper);
  if (n != c.length || std::memcmp(upper, c.text, n) == 0) return HostStat{};
  std::size_t before = length;
  if (appendComponent(path, length, upper, n) == 0) {
    HostStat s = hostStat(path);
    if (s.exists) return s;
  }
  length = before;
  path[length] = '\0';
  return HostStat{};
}

std::uint16_t resolve(const char* dosName, Resolved& r) {
  ParsedName name;
  std::size_t baseLength = 0;
  if (std::uint16_t code = spellAsWritten(dosName, name, r, baseLength); code != 0) return code;
  // Fast path: the name exists exactly as written.
  r.stat = hostStat(r.path);
  if (r.stat.exists) return 0;

  // Slow path: walk the components, matching each in any case.
  std::size_t length = baseLength;
  r.path[length] = '\0';
  for (std::size_t i = 0; i < name.count; ++i) {
    const NameComponent& c = name.components[i];
    bool last = i + 1 == name.count;
    std::size_t before = length;
    if (appendComponent(r.path, length, c.text, c.length) != 0) {
      return stopped(r, NameProblem::tooLong);
    }
    HostStat s = hostStat(r.path);
    if (!s.exists) {
      length = before;
      r.path[length] = '\0';
      s = statInCapitals(r.path, length, c);
    }
    if (!s.exists) {
      bool found = false;
      std::uint16_t code = appendMatchingEntry(r.path, length, c.text, c.length, found);
      if (code != 0) {
        if (last) {
          // The directory could not be read: the path names the file as
          // written, not the directory, for messages.
          (void)appendComponent(r.path, length, c.text, c.length);
          return code;
        }
        code = failureOnTheWay(code);
        // The drive's own directory is the one not looked at before.
        if (code == err::pathNotFound) {
          r.problem = hostStat(length == 0 ? "." : r.path).exists ? NameProblem::unreadableDirectory
                                                                  : NameProblem::missingDirectory;
        }
        return code;
      }
      if (!found) {
        if (!last) {
          // Named as the program wrote it, for messages; as far as it fits.
          (void)appendComponent(r.path, length, c.text, c.length);
          return stopped(r, NameProblem::missingDirectory);
        }
        // A new name: spelled as the program wrote it, or as DOS_NAME_CASE says.
        char spelled[hostPathMax];
        std::size_t n = spellNewName(c.text, c.length, newNameCase(), spelled, sizeof spelled);
        if (appendComponent(r.path, length, spelled, n) != 0) {
          return stopped(r, NameProblem::tooLong);
        }
        r.stat = HostStat{};
        return 0;
      }
      s = hostStat(r.path);
    }
    if (!last && !s.directory) return stopped(r, NameProblem::notDirectory);
    if (last) r.stat = s;
  }
  return 0;
}

// The open stages of the program: a program stages one file at a time.
struct StageSlot {
  bool open = false;
  bool kept = false;      // published, not discarded, when the program ends early
  bool direct = false;    // written in place, as it is (a device, or why says)
  bool modelled = false;  // a replace stage's new file takes the entry's owner and mode
  InPlace way = InPlace::no;
  StageMode mode = StageMode::replace;
  const char* tag = nullptr;
  char dosName[80];
  char directory[hostPathMax];
  char temp[hostPathMax];
  char target[hostPathMax];  // replace: the entry; exclusive: the first name's path
  std::intptr_t lock = -1;
  NextStageName next = nullptr;
  void* context = nullptr;
};

constexpr int stageSlots = 2;
StageSlot stages[stageSlots];

// The lock of the directory of an exclusive stage, held while it is
// published.
std::intptr_t directoryLock = -1;

StageSlot* stageOf(int stage) {
  return stage >= 0 && stage < stageSlots && stages[stage].open ? &stages[stage] : nullptr;
}

StageSlot* stagedFile(const char* dosName) {
  for (StageSlot& slot : stages) {
    if (slot.open && !slot.direct && std::strcmp(slot.dosName, dosName) == 0) return &slot;
  }
  return nullptr;
}

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// The directory part of a host path: "." for a bare name, the root kept.
void parentOf(const char* path, char (&parent)[hostPathMax]) {
  std::size_t n = std::strlen(path);
  while (n > 0 && !isSeparator(path[n - 1])) --n;
  if (n == 0) {
    std::strcpy(parent, ".");
    return;
  }
  std::size_t end = n - 1;  // drop the separator, unless it is the root's
  if (end == 0 || path[end - 1] == ':') end = n;
  std::memcpy(parent, path, end);
  parent[end] = '\0';
}

// tag, "-", 16 lower-case hexadecimal digits, ".tmp".
std::size_t stageName(const char* tag, std::uint64_t unique, char* out, std::size_t size) {
  std::size_t n = std::strlen(tag);
  if (n + 1 + uniqueDigits + 4 + 1 > size) return 0;
  std::memcpy(out, tag, n);
  out[n++] = '-';
  for (int shift = 60; shift >= 0; shift -= 4) out[n++] = "0123456789abcdef"[unique >> shift & 15];
  std::memcpy(out + n, ".tmp", 5);
  return n + 4;
}

bool isStageName(const char* name, const char* tag) {
  std::size_t n = std::strlen(tag);
  if (std::strncmp(name, tag, n) != 0 || name[n] != '-') return false;
  const char* p = name + n + 1;
  for (std::size_t i = 0; i < uniqueDigits; ++i, ++p) {
    if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
  }
  return std::strcmp(p, ".tmp") == 0;
}

struct LeftoverSearch {
  const char* directory;
  const char* tag;
};

bool removeIfLeftover(void* context, const char* name) {
  auto* search = static_cast<LeftoverSearch*>(context);
  if (!isStageName(name, search->tag)) return true;
  char path[hostPathMax];
  std::size_t n = 0;
  path[0] = '\0';
  if (appendText(path, n, search->directory) == 0 &&
      appendComponent(path, n, name, std::strlen(name)) == 0) {
    hostRemoveLeftover(path);
  }
  return true;
}

// Removes the leftovers that the last read of the directory found, when
// that read is the directory as it is now (netmail: pellucid has just read
// it for the message number). false when it is not: the directory must be
// read.
bool removeRememberedLeftovers(LeftoverSearch& search) {
  if (!memory.valid || memory.stagedOverflow || std::strcmp(memory.path, search.directory) != 0) {
    return false;
  }
  HostStat d = hostStat(search.directory);
  if (!d.exists || d.version != memory.version) return false;
  for (std::size_t i = 0; i < memory.stagedCount; ++i) removeIfLeftover(&search, memory.staged[i]);
  return true;
}

void closeStage(StageSlot& slot) {
  if (slot.lock != -1) hostReleaseLock(slot.lock);
  if (slot.mode == StageMode::exclusive && directoryLock != -1) hostReleaseLock(directoryLock);
  slot.lock = -1;
  slot.open = false;
  slot.kept = false;
  slot.direct = false;
  slot.way = InPlace::no;
}

void removeTemporary(const StageSlot& slot) {
  if (!slot.direct) hostUnlink(slot.temp);
}

// The DOS code of a stage's failure. A swapped name is refused as access
// to another's file would be.
std::uint16_t stageCode(int hostError) {
  switch (hostError) {
    case nameTaken:
      return err::fileExists;
    case nameSwapped:
      return err::accessDenied;
    case nameTooLong:
      return err::pathNotFound;
    default:
      return dosErrorFromHost(hostError);
  }
}

std::uint16_t failStage(StageSlot& slot, int hostError) {
  removeTemporary(slot);
  closeStage(slot);
  return stageCode(hostError);
}

// Makes a new temporary file for the stage in its directory, under the
// first free name of its form, into temp and lock. kept: whether it has the
// entry's owner, group and mode (always, when there is no entry to keep).
int createTemporary(const StageSlot& slot, char (&temp)[hostPathMax], std::intptr_t& lock,
                    bool& kept) {
  bool listed = listingIsCurrent(slot.directory);
  std::uint64_t unique = hostUniqueNumber();
  for (int attempt = 0;; ++attempt) {
    char name[80];
    std::size_t n =
        stageName(slot.tag, unique + static_cast<std::uint64_t>(attempt), name, sizeof name);
    std::size_t length = 0;
    temp[0] = '\0';
    if (n == 0 || appendText(temp, length, slot.directory) != 0 ||
        appendComponent(temp, length, name, n) != 0) {
      return nameTooLong;
    }
    kept = true;
    int e = hostCreateStaged(temp, slot.modelled ? slot.target : nullptr, lock, kept);
    if (e == 0) {
      // A listing of the directory, from the run's search for a free name,
      // stays usable after the temporary is added: publishing an exclusive
      // stage then needs no second read of a large directory.
      if (listed) rememberOwnEntry(slot.directory, name, n);
      return 0;
    }
    if (e != nameTaken || attempt == 100) return e;
  }
}

// The temporary's name was swapped for another entry: the file itself
// lives on in the lock. Its bytes go to a new temporary, which takes its
// place in the stage; the entry under the old name is not the run's.
int restage(StageSlot& slot) {
  char temp[hostPathMax];
  std::intptr_t lock = -1;
  bool kept = true;
  if (int e = createTemporary(slot, temp, lock, kept); e != 0) return e;
  if (int e = hostCopyStaged(slot.lock, lock); e != 0) {
    hostUnlink(temp);
    hostReleaseLock(lock);
    return e;
  }
  hostReleaseLock(slot.lock);
  slot.lock = lock;
  std::memcpy(slot.temp, temp, sizeof temp);
  return 0;
}

// How often a stage makes its file anew after a swapped name before the
// run gives up (5): each time another user of the directory swapped it.
constexpr int swapAttempts = 4;

void warnInPlace(const char* dosName, InPlace why) {
  writeDiagnostic({dosName, ": written in place, not replaced whole: ", dosInPlaceReason(why)});
}

// One rename: every reader finds the old file or the new one, whole. The
// data is not flushed to disk first. A replaced file (the display file) is
// written anew for every caller, so a power loss costs at most one list
// that the next run rebuilds, while a flush would cost every run several
// milliseconds. A failure to put it in place removes it; a rename that the
// host refuses after all (the checks at the opening could not tell) copies
// the file into the entry in place, so that the finished file is not lost.
std::uint16_t publishReplacing(StageSlot& slot) {
  int e = hostReplace(slot.temp, slot.target, slot.lock);
  for (int attempt = 1; e == nameSwapped && attempt < swapAttempts; ++attempt) {
    e = restage(slot);
    if (e == 0) e = hostReplace(slot.temp, slot.target, slot.lock);
  }
  if (e == renameRefused) {
    e = hostCopyInPlace(slot.temp, slot.lock, slot.target);
    if (e == 0) {
      warnInPlace(slot.dosName, InPlace::renameRefused);
      removeTemporary(slot);
    }
  }
  if (e != 0) return failStage(slot, e);
  int released = hostReleaseLock(slot.lock);
  closeStage(slot);
  return released == 0 ? 0 : dosErrorFromHost(released);
}

// Another spelling of the file name of path (its letters in other cases)
// that names a file other than the one of lock: a writer that takes no
// lock (another program, or a run with another DOS_NAME_CASE on a host
// without the directory lock) made it meanwhile. Only the first four
// letters vary: a message name has three.
bool otherSpellingTaken(const char* path, std::intptr_t lock) {
  char variant[hostPathMax];
  std::size_t n = std::strlen(path);
  std::memcpy(variant, path, n + 1);
  std::size_t start = n;
  while (start > 0 && !isSeparator(path[start - 1])) --start;
  std::size_t letters[4];
  int count = 0;
  for (std::size_t i = start; i < n && count < 4; ++i) {
    char c = path[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters[count++] = i;
  }
  for (unsigned mask = 0; mask < 1u << count; ++mask) {
    for (int k = 0; k < count; ++k) {
      char c = path[letters[k]];
      char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      variant[letters[k]] = (mask >> k & 1) != 0 ? static_cast<char>(lower - 'a' + 'A') : lower;
    }
    if (std::strcmp(variant, path) != 0 && hostOtherFile(variant, lock) == 1) return true;
  }
  return false;
}

std::uint16_t publishExclusive(StageSlot& slot) {
  // The data is on disk before the message has a name, so that a name never
  // stands for less than the whole file. A flush that fails still gives the
  // message its name, as any failure after the header does, and the failure
  // is reported. The temporary's own entry needs no flush: should the power
  // fail before the name is on disk, the next run removes what is left.
  int flushed = hostFlush(slot.lock);
  // Runs in one directory take their names one at a time: the look-up, the
  // link and the check after it under the directory's lock, not the writing
  // before (a log that is a slow pipe must not hold the other runs back).
  // Without the lock (none to be had, or a failure to take it, reported once
  // the message has its name) the check after the link still finds a name
  // taken twice.
  int locked = hostLockDirectory(slot.directory, directoryLock);
  int swaps = 0;
  for (;;) {
    Resolved r;
    std::uint16_t code = resolve(slot.dosName, r);
    int e = nameTaken;
    if (code == 0 && !r.stat.exists) e = hostLinkNew(slot.temp, r.path, slot.lock);
    if (e == 0 && otherSpellingTaken(r.path, slot.lock)) {
      // The number is another message's too: the link is taken back (the
      // file lives on in the lock) and the file made anew for the next one.
      if (hostOtherFile(r.path, slot.lock) == 0) hostUnlink(r.path);
      e = restage(slot);
      if (e == 0) {
        flushed = hostFlush(slot.lock);
        e = nameTaken;
      }
    } else if (e == nameSwapped && ++swaps < swapAttempts) {
      e = restage(slot);
      if (e == 0) {
        flushed = hostFlush(slot.lock);
        continue;
      }
    }
    if (code == 0 && e == nameTaken) {
      // Taken in some spelling, or meanwhile: the next name.
      if (slot.next == nullptr) code = err::fileExists;
      if (slot.next != nullptr && slot.next(slot.context, slot.dosName, code)) continue;
    }
    if (code != 0) {
      removeTemporary(slot);
      closeStage(slot);
      return code;
    }
    if (e != 0) return failStage(slot, e);
    break;
  }
  // The name is taken: the next run may look (while this one flushes).
  int unlocked = directoryLock != -1 ? hostReleaseLock(directoryLock) : 0;
  if (locked > 0) unlocked = locked;
  // The new name on disk: after this the message survives a power loss.
  int e = flushed != 0 ? flushed : hostFlushDirectory(slot.directory);
  int released = hostReleaseLock(slot.lock);
  closeStage(slot);
  if (e == 0) e = unlocked != 0 ? unlocked : released;
  return e == 0 ? 0 : dosErrorFromHost(e);
}

// The handles dosOpen gave that are not released yet, each with the number
// of its open (serial 0 marks a free slot). Opens are numbered from 1 on.
struct CountedFiles {
  HostFile files[countedFiles];
  std::uint32_t lastSerial = 0;
};

CountedFiles counted;

std::uint16_t countOpened(std::uint16_t code, HostFile& file) {
  if (code != 0) return code;
  for (HostFile& slot : counted.files) {
    if (slot.serial != 0) continue;
    if (++counted.lastSerial == 0) counted.lastSerial = 1;
    file.serial = counted.lastSerial;
    slot = file;
    break;
  }
  return 0;
}

HostFile* countedSlot(const HostFile& file) {
  for (HostFile& slot : counted.files) {
    if (slot.serial == file.serial && slot.handle == file.handle) return &slot;
  }
  return nullptr;
}

}  // namespace

std::uint32_t dosOpenMark() {
  return counted.lastSerial;
}

void dosCloseSince(std::uint32_t mark) {
  for (HostFile& slot : counted.files) {
    if (slot.serial > mark) {
      (void)hostClose(slot);  // the step's own report stands; a close error adds nothing
      slot = HostFile{};
    }
  }
}

std::uint16_t dosClose(HostFile& file) {
  if (file.serial != 0) {
    HostFile* slot = countedSlot(file);
    if (slot == nullptr) {
      // Released already by dosCloseSince: the number may be another file's now.
      file = HostFile{};
      return 0;
    }
    *slot = HostFile{};
  }
  return hostClose(file);
}

// Where a stage for dosName puts its file in the end, and the code that
// stops it: for replace the entry's final target (through a symbolic link),
// which must not be a directory or read-only; for exclusive the first
// name's path. device: the entry is a device, written in place.
std::uint16_t findStageTarget(const char* dosName, StageMode mode, char (&target)[hostPathMax],
                              bool& exists, bool& device) {
  Resolved r;
  if (std::uint16_t code = resolve(dosName, r); code != 0) return code;
  exists = r.stat.exists;
  device = false;
  if (mode == StageMode::exclusive) {
    std::strcpy(target, r.path);
    return 0;
  }
  if (exists && (r.stat.directory || r.stat.readOnly)) return err::accessDenied;
  if (int e = hostFinalTarget(r.path, target); e != 0) return dosErrorFromHost(e);
  if (exists && !hostMayWrite(target)) return err::accessDenied;
  device = exists && r.stat.device;
  return 0;
}

namespace {

// Why a replace stage for an existing entry writes in place, or no: the
// entry's own refusals first, then a directory that takes no temporary
// (createError, the host's error at making one; 0 when it was made).
InPlace replaceWay(const char* target, const char* directory, bool exists, int createError) {
  if (!exists) return InPlace::no;
  InPlace why = hostReplaceRefusal(target, directory);
  if (why != InPlace::no) return why;
  bool refused = createError > 0 && dosErrorFromHost(createError) == err::accessDenied;
  return refused ? InPlace::closedDirectory : InPlace::no;
}

}  // namespace

const char* dosInPlaceReason(InPlace way) {
  switch (way) {
    case InPlace::closedDirectory:
      return "its directory takes no new file from this user";
    case InPlace::stickyDirectory:
      return "its directory lets only the file's owner replace it";
    case InPlace::mountPoint:
      return "it is a mount point of its own";
    case InPlace::renameRefused:
      return "the system refused to rename a new file over it";
    case InPlace::ownerNotKept:
      return "a new file could not keep its owner, group and mode";
    case InPlace::otherLinks:
      return "it has other hard links, which would keep the old text";
    case InPlace::no:
    case InPlace::device:
      break;
  }
  return "";
}

std::uint16_t dosCheckStage(const char* dosName, StageMode mode, InPlace* way) {
  if (way != nullptr) *way = InPlace::no;
  char target[hostPathMax];
  bool exists = false, device = false;
  if (std::uint16_t code = findStageTarget(dosName, mode, target, exists, device); code != 0) {
    return code;
  }
  if (device) {
    if (way != nullptr) *way = InPlace::device;
    return hostCheckDevice(target);
  }
  char directory[hostPathMax];
  parentOf(target, directory);
  // The host's reason, as the create would meet it: 5 for a directory the
  // process may not write, 150 for a read-only file system.
  int e = hostCreateAccess(directory);
  InPlace why = mode == StageMode::replace ? replaceWay(target, directory, exists, e) : InPlace::no;
  if (way != nullptr) *way = why;
  if (why != InPlace::no) return 0;
  return e == 0 ? 0 : dosErrorFromHost(e);
}

InPlace dosStageInPlace(int stage) {
  const StageSlot* slot = stageOf(stage);
  return slot != nullptr ? slot->way : InPlace::no;
}

std::uint16_t dosOpenStage(const char* dosName, StageMode mode, const char* tag, int& stage,
                           NextStageName next, void* context) {
  InterruptHeld held;
  stage = -1;
  int free = 0;
  while (free < stageSlots && stages[free].open) ++free;
  if (free == stageSlots) return err::tooManyOpenFiles;
  StageSlot& slot = stages[free];
  bool exists = false, device = false;
  if (std::uint16_t code = findStageTarget(dosName, mode, slot.target, exists, device); code != 0) {
    return code;
  }
  bindName(slot.dosName, dosName);
  slot.mode = mode;
  slot.tag = tag;
  slot.next = next;
  slot.context = context;
  slot.kept = false;
  slot.modelled = mode == StageMode::replace && exists;
  slot.way = InPlace::no;
  slot.direct = false;
  if (device) {
    // A device (a printer, /dev/null) is no file to put in place: it is
    // written as it is, and "publishing" does nothing.
    slot.direct = true;
    slot.way = InPlace::device;
    slot.open = true;
    stage = free;
    return 0;
  }
  parentOf(slot.target, slot.directory);
  if (mode == StageMode::replace) slot.way = replaceWay(slot.target, slot.directory, exists, 0);

  if (slot.way == InPlace::no) {
    LeftoverSearch search{slot.directory, tag};
    if (!removeRememberedLeftovers(search)) {
      hostListDirectory(slot.directory, removeIfLeftover, &search);
    }
    bool kept = true;
    int e = createTemporary(slot, slot.temp, slot.lock, kept);
    if (e == 0 && !kept) {
      // Decided before anything is written: the entry as it is, written in place.
      hostUnlink(slot.temp);
      hostReleaseLock(slot.lock);
      slot.way = InPlace::ownerNotKept;
    } else if (e != 0) {
      slot.way = mode == StageMode::replace ? replaceWay(slot.target, slot.directory, exists, e)
                                            : InPlace::no;
      if (slot.way == InPlace::no) return stageCode(e);
    }
  }
  if (slot.way != InPlace::no) {
    // Written in place, created or cut as a program without staging does:
    // dosOpen reaches the entry itself.
    slot.direct = true;
    slot.lock = -1;
    warnInPlace(dosName, slot.way);
  }
  slot.open = true;
  stage = free;
  return 0;
}

void dosKeepStage(int stage) {
  if (StageSlot* slot = stageOf(stage)) slot->kept = true;
}

std::uint16_t dosPublishStage(int stage, char* publishedName) {
  InterruptHeld held;
  StageSlot* slot = stageOf(stage);
  if (slot == nullptr) return err::fileNotOpen;
  std::uint16_t code = 0;
  if (slot->direct) {
    closeStage(*slot);
  } else {
    code = slot->mode == StageMode::replace ? publishReplacing(*slot) : publishExclusive(*slot);
  }
  // The slot is closed, and keeps its name until it is opened again.
  if (publishedName != nullptr) std::memcpy(publishedName, slot->dosName, sizeof slot->dosName);
  return code;
}

void dosDiscardStage(int stage) {
  InterruptHeld held;
  if (StageSlot* slot = stageOf(stage)) {
    removeTemporary(*slot);
    closeStage(*slot);
  }
}

void dosSettleStages() {
  for (int i = 0; i < stageSlots; ++i) {
    if (!stages[i].open) continue;
    if (stages[i].kept) {
      // The run ends with its own code already; a file that cannot be put
      // in place is removed, and the old one stays.
      (void)dosPublishStage(i);
    } else {
      dosDiscardStage(i);
    }
  }
}

void dosSettleStagesAtInterrupt() {
  for (StageSlot& slot : stages) {
    if (!slot.open || slot.direct) continue;
    slot.open = false;
    int e = nameTaken;
    if (slot.kept && slot.mode == StageMode::replace) {
      e = hostReplace(slot.temp, slot.target, slot.lock);
      if (e == renameRefused) e = hostCopyInPlace(slot.temp, slot.lock, slot.target);
    } else if (slot.kept) {
      hostFlush(slot.lock);
      e = hostLinkNew(slot.temp, slot.target, slot.lock);
    }
    if (e != 0) hostUnlink(slot.temp);
  }
}

std::uint16_t dosOpen(const char* dosName, OpenMode mode, HostFile& file) {
  file = HostFile{};
  if (const StageSlot* slot = stagedFile(dosName)) {
    if (mode == OpenMode::createExclusive) return err::fileExists;
    return countOpened(hostOpenStaged(slot->temp, slot->lock, mode, file), file);
  }
  Resolved r;
  if (mode == OpenMode::readOnly || mode == OpenMode::readOnlyFile || mode == OpenMode::readWrite) {
    // A file that exists as written is opened without a look-up first.
    ParsedName name;
    std::size_t baseLength = 0;
    if (spellAsWritten(dosName, name, r, baseLength) == 0) {
      std::uint16_t code = hostOpenAsWritten(r.path, mode, file);
      if (code != nameAsWritten) return countOpened(code, file);
    }
  }
  if (std::uint16_t code = resolve(dosName, r); code != 0) return code;
  switch (mode) {
    case OpenMode::readOnly:
    case OpenMode::readOnlyFile:
    case OpenMode::readWrite:
      if (!r.stat.exists) return err::fileNotFound;
      if (r.stat.directory) return err::accessDenied;
      if (mode == OpenMode::readWrite && r.stat.readOnly) return err::accessDenied;
      break;
    case OpenMode::createTruncate:
      if (r.stat.exists && (r.stat.directory || r.stat.readOnly)) return err::accessDenied;
      break;
    case OpenMode::createExclusive:
      if (r.stat.exists) return err::fileExists;
      break;
  }
  return countOpened(hostOpen(r.path, mode, r.stat.exists, file), file);
}

std::uint16_t dosErase(const char* dosName) {
  if (StageSlot* slot = stagedFile(dosName)) {
    int e = hostUnlink(slot->temp);
    closeStage(*slot);
    return e == 0 ? 0 : dosErrorFromHost(e);
  }
  Resolved r;
  if (std::uint16_t code = resolve(dosName, r); code != 0) return code;
  if (!r.stat.exists) return err::fileNotFound;
  if (r.stat.directory || r.stat.readOnly) return err::accessDenied;
  int hostError = hostUnlink(r.path);
  return hostError == 0 ? 0 : dosErrorFromHost(hostError);
}

std::uint16_t dosHostPath(const char* dosName, char* path, std::size_t size) {
  Resolved r;
  r.path[0] = '\0';
  std::uint16_t code = resolve(dosName, r);
  if (size == 0) return code;
  std::size_t n = std::strlen(r.path);
  if (n >= size) n = size - 1;
  std::memcpy(path, r.path, n);
  path[n] = '\0';
  return code;
}

void setDirectoryClock(DirectoryClock clock) {
  directoryClock = clock != nullptr ? clock : hostNow;
}

void dosExamineName(const char* dosName, NameFacts& facts) {
  Resolved r;
  resolve(dosName, r);
  facts.problem = r.problem;
  facts.drive = r.drive;
  bool resolved = r.problem == NameProblem::none;
  facts.exists = resolved && r.stat.exists;
  facts.directory = resolved && r.stat.directory;
  facts.readOnly = resolved && r.stat.readOnly;
  facts.device = resolved && r.stat.device;
  facts.diskFull = hostLastErrorWasDiskFull();
  facts.directoryLocked = false;
  facts.unreadable = facts.exists && !hostMayRead(r.path, r.stat.directory);
  facts.unwritable = facts.exists && !r.stat.directory && !hostMayWrite(r.path);
  facts.directoryClosed = false;
  if (resolved && !r.stat.directory && r.path[0] != '\0') {
    char directory[hostPathMax];
    parentOf(r.path, directory);
    facts.directoryLocked = hostCreateAccess(directory) != 0;
    facts.directoryClosed = !r.stat.exists && !hostMayRead(directory, true);
  }
  std::size_t length = 0;
  facts.hostPath[0] = '\0';
  if (r.path[0] == '\0') return;
  if (!hostIsAbsolute(r.path) && hostCurrentDirectory(facts.hostPath, sizeof facts.hostPath)) {
    length = std::strlen(facts.hostPath);
    if (std::strcmp(r.path, ".") == 0) return;
    const char* rest =
        r.path[0] == '.' && (r.path[1] == '/' || r.path[1] == '\\') ? r.path + 2 : r.path;
    if (appendComponent(facts.hostPath, length, rest, std::strlen(rest)) == 0) return;
    length = 0;
  }
  std::memcpy(facts.hostPath, r.path, std::strlen(r.path) + 1);
}

std::uint16_t dosListDirectory(const char* dosDirectory,
                               bool (*visit)(void* context, const char* name), void* context) {
  Resolved r;
  if (std::uint16_t code = resolve(dosDirectory, r); code != 0) return code;
  if (!r.stat.exists || !r.stat.directory) return err::pathNotFound;
  int hostError = listAndRemember(r.path, visit, context);
  return hostError == 0 ? 0 : dosErrorFromHost(hostError);
}

}  // namespace rt

#ifdef _WIN32
#include "windows/dosfile.inc"
#else
#include "posix/dosfile.inc"
#endif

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
#include "rt/doserror.h"

namespace rt {

namespace {

// What the host says about one path.
struct HostStat {
  bool exists = false;
  bool directory = false;
  bool readOnly = false;  // the owner write bit is clear, as the DOS attribute
  // Changes whenever an entry is added, removed or renamed (for directories:
  // device, inode and modification time mixed together).
  std::uint64_t version = 0;
  std::int64_t modified = 0;  // nanoseconds since 1970
};

// A resolved name: the host path, and whether an entry is there.
struct Resolved {
  char path[hostPathMax];
  HostStat stat;
};

// Host primitives (one implementation per host, included at the end).
HostStat hostStat(const char* path);
int hostListDirectory(const char* path, bool (*visit)(void*, const char*), void* context);
std::uint16_t hostOpen(const char* path, OpenMode mode, bool exists, HostFile& file);
int hostUnlink(const char* path);
const char* hostRootPrefix();  // where a name that starts with a separator begins
// Where the names of a drive that no DOS_DRIVE_X maps begin, when the host
// has drives of its own; false otherwise (the name is then not found, 3).
bool hostNativeDrive(char drive, bool absolute, char (&prefix)[4]);
std::int64_t hostNow();  // nanoseconds since 1970, the clock of HostStat::modified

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
struct DirectoryMemory {
  static constexpr std::size_t slots = 1 << 16;
  char path[hostPathMax];
  std::uint64_t version = 0;
  bool valid = false;
  bool settled = false;
  std::size_t count = 0;
  std::uint32_t hashes[slots];  // 0 marks a free slot
};

DirectoryMemory memory;

std::uint32_t foldedHash(const char* name, std::size_t length) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return h == 0 ? 1 : h;
}

bool remembered(std::uint32_t hash) {
  std::size_t i = hash & (DirectoryMemory::slots - 1);
  while (memory.hashes[i] != 0) {
    if (memory.hashes[i] == hash) return true;
    i = (i + 1) & (DirectoryMemory::slots - 1);
  }
  return false;
}

void remember(std::uint32_t hash) {
  if (!memory.valid || remembered(hash)) return;
  // Keep the table at most half full, so that look-ups stay short.
  if (memory.count >= DirectoryMemory::slots / 2) {
    memory.valid = false;
    return;
  }
  std::size_t i = hash & (DirectoryMemory::slots - 1);
  while (memory.hashes[i] != 0) i = (i + 1) & (DirectoryMemory::slots - 1);
  memory.hashes[i] = hash;
  ++memory.count;
}

struct Listing {
  bool (*visit)(void*, const char*);
  void* context;
  bool stopped = false;
};

bool rememberAndVisit(void* context, const char* name) {
  auto* listing = static_cast<Listing*>(context);
  remember(foldedHash(name, std::strlen(name)));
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
  std::memset(memory.hashes, 0, sizeof memory.hashes);
  Listing listing{visit, context};
  int hostError = hostListDirectory(path, rememberAndVisit, &listing);
  HostStat after = hostStat(path);
  constexpr std::int64_t settlingTime = 3'000'000'000;  // nanoseconds
  memory.valid = memory.valid && hostError == 0 && !listing.stopped && before.exists &&
                 before.version == after.version;
  memory.settled = hostNow() - after.modified > settlingTime;
  if (memory.valid) {
    std::memcpy(memory.path, path, length + 1);
    memory.version = after.version;
  }
  return hostError;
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
std::uint16_t resolve(const char* dosName, Resolved& r) {
  ParsedName name;
  if (!parseDosName(dosName, name)) return err::pathNotFound;
  std::size_t length = 0;
  r.path[0] = '\0';
  if (name.drive != 0) {
    char variable[] = "DOS_DRIVE_X";
    variable[10] = name.drive;
    const char* root = std::getenv(variable);
    char native[4];
    if (root == nullptr || root[0] == '\0') {
      if (!hostNativeDrive(name.drive, name.absolute, native)) return err::pathNotFound;
      root = native;
    }
    if (appendText(r.path, length, root) != 0) return err::pathNotFound;
  } else if (name.absolute) {
    if (appendText(r.path, length, hostRootPrefix()) != 0) return err::pathNotFound;
  }
  // Fast path: the name exists exactly as written.
  std::size_t baseLength = length;
  for (std::size_t i = 0; i < name.count; ++i) {
    if (appendComponent(r.path, length, name.components[i].text, name.components[i].length) != 0) {
      return err::pathNotFound;
    }
  }
  if (length == 0 && appendText(r.path, length, ".") != 0) return err::pathNotFound;
  r.stat = hostStat(r.path);
  if (r.stat.exists) return 0;

  // Slow path: walk the components, matching each in any case.
  length = baseLength;
  r.path[length] = '\0';
  for (std::size_t i = 0; i < name.count; ++i) {
    const NameComponent& c = name.components[i];
    bool last = i + 1 == name.count;
    std::size_t before = length;
    if (appendComponent(r.path, length, c.text, c.length) != 0) return err::pathNotFound;
    HostStat s = hostStat(r.path);
    if (!s.exists) {
      length = before;
      r.path[length] = '\0';
      bool found = false;
      std::uint16_t code = appendMatchingEntry(r.path, length, c.text, c.length, found);
      if (code != 0) return last ? code : failureOnTheWay(code);
      if (!found) {
        if (!last) return err::pathNotFound;
        // A new name: spelled as the program wrote it, or as DOS_NAME_CASE says.
        char spelled[hostPathMax];
        std::size_t n = spellNewName(c.text, c.length, newNameCase(), spelled, sizeof spelled);
        if (appendComponent(r.path, length, spelled, n) != 0) return err::pathNotFound;
        r.stat = HostStat{};
        return 0;
      }
      s = hostStat(r.path);
    }
    if (!last && !s.directory) return err::pathNotFound;
    if (last) r.stat = s;
  }
  return 0;
}

}  // namespace

std::uint16_t dosOpen(const char* dosName, OpenMode mode, HostFile& file) {
  file = HostFile{};
  Resolved r;
  if (std::uint16_t code = resolve(dosName, r); code != 0) return code;
  switch (mode) {
    case OpenMode::readOnly:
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
  return hostOpen(r.path, mode, r.stat.exists, file);
}

std::uint16_t dosErase(const char* dosName) {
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

std::uint16_t dosListDirectory(const char* dosDirectory,
                               bool (*visit)(void* context, const char* name), void* context) {
  Resolved r;
  if (std::uint16_t code = resolve(dosDirectory, r); code != 0) return code;
  if (!r.stat.exists || !r.stat.directory) return err::pathNotFound;
  int hostError = listAndRemember(r.path, visit, context);
  return hostError == 0 ? 0 : dosErrorFromHost(hostError);
}

std::uint16_t dosReadAhead(HostFile& file, ReadAhead& ahead, void* data, std::uint32_t count,
                           std::uint32_t& got) {
  // Standard streams are never read ahead: a later open of the same stream
  // must find the bytes that this file did not ask for.
  if (file.kind != HostKind::disk || file.standard) return dosRead(file, data, count, got);
  got = 0;
  if (ahead.pos == ahead.end) {
    std::uint32_t n = 0;
    if (std::uint16_t code = dosRead(file, ahead.data, ReadAhead::size, n); code != 0) return code;
    ahead.pos = 0;
    ahead.end = n;
    if (n == 0) return 0;
  }
  std::uint32_t available = ahead.end - ahead.pos;
  got = count < available ? count : available;
  std::memcpy(data, ahead.data + ahead.pos, got);
  ahead.pos += got;
  return 0;
}

}  // namespace rt

#ifdef _WIN32
#include "windows/dosfile.inc"
#else
#include "posix/dosfile.inc"
#endif

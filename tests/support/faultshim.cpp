// A preload library for the fault tests: counts the host I/O calls a program
// makes on the files of one directory tree (open, read, write, close,
// unlink) and fails one of them, as a full disk or a failing device would.
//
//   FAULT_DIR    the tree: absolute paths under it, relative paths while the
//                current directory is under it, and descriptors opened so
//   FAULT_AT     fail the Nth counted call (0 or unset: fail none)
//   FAULT_PATH   fail every call named by FAULT_CALL (open, read, write,
//                close, fsync or rename, of the renamed file; default open)
//                on this path instead; a shell pattern
//                ("*" and so on) matches the names of temporary files
//                (fsync is not counted: it fails only so)
//   FAULT_ERRNO  the error of the failed call; unset: EMFILE for the Nth
//                call an open, EACCES for an open of FAULT_PATH, EIO for read,
//                close and fsync, ENOSPC for write, EACCES for unlink, EBUSY
//                for rename
//   FAULT_ROOM   with FAULT_CALL=write: the disk holds this many more bytes
//                of FAULT_PATH, as one that fills up mid-write: a write
//                takes what still fits (a short write), and once nothing
//                fits it fails with ENOSPC
//   FAULT_FSYNC_AT with FAULT_CALL=fsync: only the Nth fsync of FAULT_PATH
//                fails
//   FAULT_LOG    written at exit: one line per counted call, "N call path",
//                the failed one marked with " FAILED"
//   FAULT_SHORTEN "N SIZE PATH": just before the Nth counted call, which
//                goes ahead, the file PATH is cut to SIZE bytes, as another
//                program would cut it while the run reads it
//
// Two hooks stand for another user of the directory, at an exact step:
//   FAULT_SWAP_AT      before the Nth call on the tree (the counted ones, and
//                      rename, link and linkat), the file last opened whose
//                      path matches FAULT_SWAP_NAME (a shell pattern) has its
//                      name taken by a symbolic link to FAULT_SWAP_TARGET,
//                      renamed over it; FAULT_SWAPPED (a path) is then made,
//                      holding "swapped", or "reached" where no such file
//                      was opened yet
//   FAULT_SWAP_RENAMES with 1, before every rename on the tree of a file
//                      whose path matches FAULT_SWAP_NAME, that file has its
//                      name taken by a symbolic link to FAULT_SWAP_TARGET (a
//                      user who wins every time), without FAULT_SWAP_AT
//   FAULT_PLANT        made (if missing, with the bytes "foreign") just before
//                      the first link or linkat on the tree: another program's
//                      file appearing in the moment before the link
//
// A failed close still releases the descriptor, as close does on Linux. A
// descriptor duplicated from a counted one (fcntl F_DUPFD, as the programs
// open their staged files again) counts as an open of its path.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr int maxFds = 1024;
constexpr int pathMax = 4096;
constexpr int maxLogged = 4096;

struct Call {
  const char* name;
  char path[160];
  bool failed;
};

struct State {
  bool ready = false;
  char dir[pathMax];
  std::size_t dirLength = 0;
  long failAt = 0;
  char failPath[pathMax];
  char failCall[16];
  int forcedErrno = 0;
  long room = -1;      // FAULT_ROOM; -1: unset
  long shortenAt = 0;  // FAULT_SHORTEN
  long long shortenTo = 0;
  char shortenPath[pathMax];
  long count = 0;
  long swapAt = 0;           // FAULT_SWAP_AT
  bool swapRenames = false;  // FAULT_SWAP_RENAMES
  long fsyncAt = 0;          // FAULT_FSYNC_AT
  long fsyncs = 0;           // the fsyncs of FAULT_PATH so far
  long steps = 0;            // the calls that FAULT_SWAP_AT counts
  char swapName[pathMax];
  char swapTarget[pathMax];
  char swapped[pathMax];
  char lastOpened[pathMax];
  char plant[pathMax];
  bool tracked[maxFds];
  char fdPath[maxFds][160];
  Call calls[maxLogged];
};

State state;

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using ReadFn = ssize_t (*)(int, void*, size_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using CloseFn = int (*)(int);
using FsyncFn = int (*)(int);
using UnlinkFn = int (*)(const char*);
using FcntlFn = int (*)(int, int, ...);
using RenameFn = int (*)(const char*, const char*);
using LinkFn = int (*)(const char*, const char*);
using LinkatFn = int (*)(int, const char*, int, const char*, int);

// Copies text into a buffer of size bytes, cut to fit, always terminated.
void copyCut(char* to, size_t size, const char* text) {
  size_t n = strnlen(text, size - 1);
  memcpy(to, text, n);
  to[n] = '\0';
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void setUp() {
  if (state.ready) return;
  state.ready = true;
  const char* dir = getenv("FAULT_DIR");
  if (dir != nullptr && dir[0] == '/') {
    strncpy(state.dir, dir, sizeof state.dir - 1);
    state.dirLength = strlen(state.dir);
    while (state.dirLength > 1 && state.dir[state.dirLength - 1] == '/') {
      state.dir[--state.dirLength] = '\0';
    }
  }
  if (const char* at = getenv("FAULT_AT")) state.failAt = atol(at);
  if (const char* p = getenv("FAULT_PATH")) strncpy(state.failPath, p, sizeof state.failPath - 1);
  strncpy(state.failCall, getenv("FAULT_CALL") ? getenv("FAULT_CALL") : "open",
          sizeof state.failCall - 1);
  if (const char* e = getenv("FAULT_ERRNO")) state.forcedErrno = atoi(e);
  if (const char* r = getenv("FAULT_ROOM")) state.room = atol(r);
  if (const char* at = getenv("FAULT_SWAP_AT")) state.swapAt = atol(at);
  if (const char* f = getenv("FAULT_FSYNC_AT")) state.fsyncAt = atol(f);
  if (const char* r = getenv("FAULT_SWAP_RENAMES")) state.swapRenames = strcmp(r, "1") == 0;
  if (const char* n = getenv("FAULT_SWAP_NAME")) copyCut(state.swapName, pathMax, n);
  if (const char* t = getenv("FAULT_SWAP_TARGET")) copyCut(state.swapTarget, pathMax, t);
  if (const char* d = getenv("FAULT_SWAPPED")) copyCut(state.swapped, pathMax, d);
  if (const char* p = getenv("FAULT_PLANT")) copyCut(state.plant, pathMax, p);
  if (const char* c = getenv("FAULT_SHORTEN")) {
    int used = 0;
    if (sscanf(c, "%ld %lld %n", &state.shortenAt, &state.shortenTo, &used) >= 2) {
      strncpy(state.shortenPath, c + used, sizeof state.shortenPath - 1);
    }
  }
}

// path made absolute with the current directory, into `to`.
const char* absolute(const char* path, char (&to)[pathMax]) {
  if (path == nullptr || path[0] == '/') return path;
  if (getcwd(to, sizeof to) == nullptr) return path;
  std::size_t n = strlen(to);
  if (n + 1 + strlen(path) >= sizeof to) return path;
  to[n] = '/';
  strcpy(to + n + 1, path);
  return to;
}

bool under(const char* path) {
  if (state.dirLength == 0 || path == nullptr) return false;
  if (path[0] != '/') {
    char cwd[pathMax];
    return getcwd(cwd, sizeof cwd) != nullptr && under(cwd);
  }
  return strncmp(path, state.dir, state.dirLength) == 0 &&
         (path[state.dirLength] == '/' || path[state.dirLength] == '\0');
}

// The name path taken by a symbolic link to FAULT_SWAP_TARGET.
bool takeName(const char* path) {
  char link[pathMax + 8];
  snprintf(link, sizeof link, "%s.lnk", path);
  return symlink(state.swapTarget, link) == 0 && real<RenameFn>("rename")(link, path) == 0;
}

// One step of the run on the tree: at FAULT_SWAP_AT, the swap.
void step() {
  if (state.swapAt == 0 || ++state.steps != state.swapAt) return;
  bool swapped = state.lastOpened[0] != '\0' && takeName(state.lastOpened);
  if (state.swapped[0] != '\0') {
    int fd = real<OpenFn>("open")(state.swapped, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const char* text = swapped ? "swapped" : "reached";
      real<WriteFn>("write")(fd, text, strlen(text));
      real<CloseFn>("close")(fd);
    }
  }
}

void plantBeforeLink() {
  if (state.plant[0] == '\0') return;
  int fd = real<OpenFn>("open")(state.plant, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    real<WriteFn>("write")(fd, "foreign", 7);
    real<CloseFn>("close")(fd);
  }
  state.plant[0] = '\0';
}

// Counts a call; true when it is the one to fail.
bool counted(const char* name, const char* path) {
  ++state.count;
  if (state.count == state.shortenAt && truncate(state.shortenPath, state.shortenTo) != 0) {
    state.shortenAt = 0;  // the file stays as it was; the test sees no cut
  }
  bool fail = state.count == state.failAt;
  if (state.count <= maxLogged) {
    Call& c = state.calls[state.count - 1];
    c.name = name;
    copyCut(c.path, sizeof c.path, path);
    c.failed = fail;
  }
  return fail;
}

int failWith(int defaultErrno) {
  errno = state.forcedErrno != 0 ? state.forcedErrno : defaultErrno;
  return -1;
}

bool trackedFd(int fd) {
  return fd >= 0 && fd < maxFds && state.tracked[fd];
}

// A call on FAULT_PATH that fails whenever it is made.
bool pathFault(const char* call, const char* path) {
  return state.failPath[0] != '\0' && path != nullptr && strcmp(call, state.failCall) == 0 &&
         fnmatch(state.failPath, path, FNM_PATHNAME) == 0;
}

// Tracks a descriptor opened on the tree, under its absolute path.
int afterOpen(int fd, const char* name) {
  char full[pathMax];
  const char* path = absolute(name, full);
  if (fd >= 0 && fd < maxFds && under(path)) {
    state.tracked[fd] = true;
    copyCut(state.fdPath[fd], sizeof state.fdPath[fd], path);
  }
  if (fd >= 0 && state.swapName[0] != '\0' && path != nullptr &&
      fnmatch(state.swapName, path, FNM_PATHNAME) == 0) {
    copyCut(state.lastOpened, pathMax, path);
  }
  return fd;
}

// The error an open of path fails with, 0 when it goes ahead.
int openError(const char* name) {
  setUp();
  char full[pathMax];
  const char* path = absolute(name, full);
  if (under(path)) step();
  if (pathFault("open", path)) return EACCES;
  return under(path) && counted("open", path) ? EMFILE : 0;
}

mode_t modeOf(int flags, va_list args) {
  bool withMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return withMode ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int openWith(const char* symbol, const char* path, int flags, mode_t mode) {
  if (int error = openError(path); error != 0) return failWith(error);
  int fd = real<OpenFn>(symbol)(path, flags, mode);
  return afterOpen(fd, path);
}

// Every command the programs use takes an int or no argument: passed on as
// a value of pointer size, as the C library's own fcntl does.
int fcntlWith(const char* symbol, int fd, int cmd, void* argument) {
  setUp();
  bool duplicate = cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC;
  if (duplicate && trackedFd(fd)) {
    step();
    char path[160];
    copyCut(path, sizeof path, state.fdPath[fd]);
    if (pathFault("open", path)) return failWith(EACCES);
    if (counted("open", path)) return failWith(EMFILE);
    int copy = real<FcntlFn>(symbol)(fd, cmd, argument);
    return afterOpen(copy, path);
  }
  return real<FcntlFn>(symbol)(fd, cmd, argument);
}

__attribute__((destructor)) void writeLog() {
  const char* log = getenv("FAULT_LOG");
  if (log == nullptr) return;
  int fd = real<OpenFn>("open")(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[256];
  for (long i = 0; i < state.count && i < maxLogged; ++i) {
    const Call& c = state.calls[i];
    int n = snprintf(line, sizeof line, "%ld %s %s%s\n", i + 1, c.name, c.path,
                     c.failed ? " FAILED" : "");
    real<WriteFn>("write")(fd, line, static_cast<size_t>(n));
  }
  real<CloseFn>("close")(fd);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeOf(flags, args);
  va_end(args);
  return openWith("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeOf(flags, args);
  va_end(args);
  return openWith("open64", path, flags, mode);
}

// The checked forms that a build with _FORTIFY_SOURCE calls for an open
// whose flags the compiler cannot see (they have no mode: no O_CREAT).
int __open_2(const char* path, int flags) {
  return openWith("open", path, flags, 0);
}

int __open64_2(const char* path, int flags) {
  return openWith("open64", path, flags, 0);
}

// The checked read, for a buffer whose size the compiler knows.
ssize_t __read_chk(int fd, void* data, size_t count, size_t size) {
  if (count > size) abort();
  return read(fd, data, count);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeOf(flags, args);
  va_end(args);
  if (dirfd != AT_FDCWD) return real<OpenatFn>("openat")(dirfd, path, flags, mode);
  if (int error = openError(path); error != 0) return failWith(error);
  return afterOpen(real<OpenatFn>("openat")(dirfd, path, flags, mode), path);
}

int fcntl(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* argument = va_arg(args, void*);
  va_end(args);
  return fcntlWith("fcntl", fd, cmd, argument);
}

int fcntl64(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* argument = va_arg(args, void*);
  va_end(args);
  return fcntlWith("fcntl64", fd, cmd, argument);
}

ssize_t read(int fd, void* data, size_t count) {
  setUp();
  if (trackedFd(fd)) step();
  if (trackedFd(fd) && (pathFault("read", state.fdPath[fd]) || counted("read", state.fdPath[fd]))) {
    return failWith(EIO);
  }
  return real<ReadFn>("read")(fd, data, count);
}

ssize_t write(int fd, const void* data, size_t count) {
  setUp();
  if (trackedFd(fd)) step();
  if (state.room > 0 && trackedFd(fd) && pathFault("write", state.fdPath[fd])) {
    size_t fits = count < static_cast<size_t>(state.room) ? count : static_cast<size_t>(state.room);
    ssize_t n = real<WriteFn>("write")(fd, data, fits);
    if (n > 0) state.room -= n;
    return n;
  }
  if (trackedFd(fd) &&
      (pathFault("write", state.fdPath[fd]) || counted("write", state.fdPath[fd]))) {
    return failWith(ENOSPC);
  }
  return real<WriteFn>("write")(fd, data, count);
}

int close(int fd) {
  setUp();
  if (!trackedFd(fd)) return real<CloseFn>("close")(fd);
  step();
  state.tracked[fd] = false;
  bool fail = pathFault("close", state.fdPath[fd]) || counted("close", state.fdPath[fd]);
  int result = real<CloseFn>("close")(fd);
  return fail ? failWith(EIO) : result;
}

int fsync(int fd) {
  setUp();
  if (trackedFd(fd) && pathFault("fsync", state.fdPath[fd]) &&
      (state.fsyncAt == 0 || ++state.fsyncs == state.fsyncAt)) {
    return failWith(EIO);
  }
  return real<FsyncFn>("fsync")(fd);
}

int unlink(const char* name) {
  setUp();
  char full[pathMax];
  const char* path = absolute(name, full);
  if (under(path)) step();
  if (under(path) && counted("unlink", path)) return failWith(EACCES);
  return real<UnlinkFn>("unlink")(name);
}

int rename(const char* from, const char* to) {
  setUp();
  char full[pathMax];
  const char* path = absolute(from, full);
  if (under(path)) step();
  if (state.swapRenames && under(path) && fnmatch(state.swapName, path, FNM_PATHNAME) == 0) {
    takeName(path);
  }
  if (pathFault("rename", path)) return failWith(EBUSY);
  return real<RenameFn>("rename")(from, to);
}

int link(const char* from, const char* to) {
  setUp();
  char full[pathMax];
  if (under(absolute(to, full))) {
    step();
    plantBeforeLink();
  }
  return real<LinkFn>("link")(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  setUp();
  char full[pathMax];
  if (toDir == AT_FDCWD && under(absolute(to, full))) {
    step();
    plantBeforeLink();
  }
  return real<LinkatFn>("linkat")(fromDir, from, toDir, to, flags);
}

}  // extern "C"

#include "spool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "quorvelrun.h"
#include "request.h"
#include "rt/diagnostic.h"

namespace dosbridge {

namespace {

// Exit codes of the answers that quorvel did not give: DOS's "access
// denied" for a request the bridge may not run, "file not found" when
// quorvel itself cannot be started.
constexpr unsigned char refusedCode = 5;
constexpr unsigned char notStartedCode = 2;

struct Pending {
  RequestName request;
  std::string fileName;
  struct timespec changed {};
};

bool servedBefore(const Pending& a, const Pending& b) {
  if (a.request.state != b.request.state) return a.request.state == RequestState::taken;
  if (a.changed.tv_sec != b.changed.tv_sec) return a.changed.tv_sec < b.changed.tv_sec;
  if (a.changed.tv_nsec != b.changed.tv_nsec) return a.changed.tv_nsec < b.changed.tv_nsec;
  return a.fileName < b.fileName;
}

// Says a trouble with a request once, until the request goes.
void tellOnce(Bridge& bridge, const std::string& fileName,
              std::initializer_list<std::string_view> parts) {
  if (bridge.told.insert(fileName).second) rt::writeDiagnostic(parts);
}

// The requests in the directory, in the order they are served. A directory
// of a request's name (the DOS side can make one) is told about and left.
std::optional<std::vector<Pending>> listRequests(Bridge& bridge, int directory) {
  int listed = dup(directory);
  DIR* stream = listed < 0 ? nullptr : fdopendir(listed);
  if (stream == nullptr) {
    if (listed >= 0) close(listed);
    return std::nullopt;
  }
  std::vector<Pending> pending;
  while (dirent* entry = readdir(stream)) {
    std::optional<RequestName> request = requestName(entry->d_name);
    if (!request) continue;
    Pending p{*request, entry->d_name, {}};
    struct stat facts {};
    if (fstatat(directory, entry->d_name, &facts, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(facts.st_mode)) {
      tellOnce(bridge, p.fileName, {p.fileName, ": a directory, not a request; left alone"});
      continue;
    }
    p.changed = facts.st_mtim;
    pending.push_back(std::move(p));
  }
  closedir(stream);
  std::sort(pending.begin(), pending.end(), servedBefore);
  return pending;
}

bool writeAnswer(int directory, const RequestName& request, unsigned char exitCode) {
  std::string unfinished = unfinishedAnswerName(request);
  unlinkat(directory, unfinished.c_str(), 0);
  int file = openat(directory, unfinished.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (file < 0) return false;
  std::array<char, 5> program = answerProgram(exitCode);
  bool written =
      write(file, program.data(), program.size()) == static_cast<ssize_t>(program.size());
  written = close(file) == 0 && written;
  // The batch file waits for the answer's name: it appears whole, by rename.
  if (written &&
      renameat(directory, unfinished.c_str(), directory, answerName(request).c_str()) == 0) {
    return true;
  }
  int error = errno;
  unlinkat(directory, unfinished.c_str(), 0);
  errno = error;
  return false;
}

// What a taken request's file holds, or why it is refused unread.
struct Contents {
  bool found = true;
  const char* refusal = nullptr;
  std::string bytes;
};

Contents readRequest(int directory, const std::string& fileName) {
  Contents contents;
  int file = openat(directory, fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    contents.found = errno != ENOENT;
    contents.refusal = "the request is not a readable file";
    return contents;
  }
  struct stat facts {};
  if (fstat(file, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    contents.refusal = "the request is not a plain file";
  } else {
    char buffer[requestMax + 1];
    std::size_t have = 0;
    ssize_t got = 0;
    while (have < sizeof buffer && (got = read(file, buffer + have, sizeof buffer - have)) != 0) {
      if (got < 0) {
        if (errno == EINTR) continue;
        contents.refusal = "the request cannot be read";
        break;
      }
      have += static_cast<std::size_t>(got);
    }
    if (have > requestMax) contents.refusal = "the request is longer than 512 bytes";
    contents.bytes.assign(buffer, have);
  }
  close(file);
  return contents;
}

// Runs what a taken request asks for, if the bridge may; the exit code
// for its answer.
unsigned char answerTo(Bridge& bridge, const std::string& stem, const Contents& contents) {
  if (contents.refusal != nullptr) {
    rt::writeDiagnostic({stem, ": refused: ", contents.refusal});
    return refusedCode;
  }
  std::optional<std::string> requested = requestedControlFile(contents.bytes);
  if (!requested) {
    rt::writeDiagnostic({stem, ": refused: the request names no control file"});
    return refusedCode;
  }
  const std::string* controlFile = allowedControlFile(*requested, bridge.controlFiles);
  if (controlFile == nullptr) {
    rt::writeDiagnostic(
        {stem, ": refused: ", *requested, " is not one of the control files it may run"});
    return refusedCode;
  }
  QuorvelRun run = runQuorvel(bridge.quorvel, *controlFile);
  if (!run.started) {
    rt::writeDiagnostic({stem, ": cannot start ", bridge.quorvel, ": ", std::strerror(run.error)});
    return notStartedCode;
  }
  std::string code = std::to_string(run.exitCode);
  if (run.signal != 0) {
    rt::writeDiagnostic({stem, ": ", *controlFile, ": ended by signal ", std::to_string(run.signal),
                         ", exit code ", code});
  } else {
    rt::writeDiagnostic({stem, ": ", *controlFile, ": exit code ", code});
  }
  return static_cast<unsigned char>(run.exitCode);
}

void serveTaken(Bridge& bridge, int directory, const RequestName& request) {
  std::string taken = takenName(request);
  Contents contents = readRequest(directory, taken);
  if (!contents.found) return;
  unsigned char exitCode = answerTo(bridge, request.stem, contents);
  if (!writeAnswer(directory, request, exitCode)) {
    rt::writeDiagnostic({request.stem, ": cannot write the answer ", answerName(request), ": ",
                         std::strerror(errno)});
  }
  if (unlinkat(directory, taken.c_str(), 0) != 0 && errno != ENOENT) {
    tellOnce(bridge, taken, {taken, ": cannot remove the request: ", std::strerror(errno)});
  }
}

// Takes a waiting request: an earlier answer of the node goes, so that the
// batch file cannot mistake it for this one's, and the request is renamed,
// so that a new request of the same node is a new file.
bool takeRequest(Bridge& bridge, int directory, const Pending& waiting) {
  unlinkat(directory, answerName(waiting.request).c_str(), 0);
  if (renameat(directory, waiting.fileName.c_str(), directory,
               takenName(waiting.request).c_str()) == 0) {
    bridge.told.erase(waiting.fileName);
    return true;
  }
  if (errno != ENOENT) {
    tellOnce(bridge, waiting.fileName,
             {waiting.fileName, ": cannot take the request: ", std::strerror(errno)});
  }
  return false;
}

}  // namespace

bool serveRequests(Bridge& bridge) {
  int directory = open(bridge.spool.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::optional<std::vector<Pending>> pending;
  if (directory >= 0) pending = listRequests(bridge, directory);
  if (!pending) {
    rt::writeDiagnostic(
        {bridge.spool, ": cannot read the spool directory: ", std::strerror(errno)});
    if (directory >= 0) close(directory);
    return false;
  }
  for (const Pending& p : *pending) {
    if (bridge.stop != nullptr && *bridge.stop != 0) break;
    if (p.request.state == RequestState::waiting && !takeRequest(bridge, directory, p)) continue;
    serveTaken(bridge, directory, p.request);
  }
  close(directory);
  return true;
}

}  // namespace dosbridge

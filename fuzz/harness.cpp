#include "harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "rt/diagnostic.h"
#include "rt/dosfile.h"
#include "rt/failure.h"
#include "rt/program.h"
#include "rt/textfile.h"

namespace fuzz {

namespace {

// Thrown by the terminate hook: the program would have ended here.
struct Ended {
  int code;
};

void backToFuzzer(int exitCode) {
  throw Ended{exitCode};
}

std::string scratchDirectory;

void removeScratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratchDirectory, ec);
}

// Descriptors a call may open; the programs keep at most a handful at once.
constexpr int firstWatched = 3;
constexpr int lastWatched = 64;

void openDescriptors(bool (&open)[lastWatched]) {
  for (int fd = firstWatched; fd < lastWatched; ++fd) open[fd] = fcntl(fd, F_GETFD) != -1;
}

std::string path(const char* name) {
  return scratchDirectory + name;
}

}  // namespace

void startHarness() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string templ = std::string(base) + "/fz-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  scratchDirectory = templ + "/";
  std::atexit(removeScratch);

  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  std::string program = "fuzz";
  char* argv[] = {program.data(), nullptr};
  rt::startRuntime(1, argv);
  rt::setTerminateHook(backToFuzzer);
  // The causes of the failures met would flood the fuzzer's own output.
  rt::muteDiagnostics(true);
}

const std::string& scratch() {
  return scratchDirectory;
}

void writeScratch(const char* name, std::string_view bytes) {
  int fd = open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(name);
    std::abort();
  }
  close(fd);
}

void resizeScratch(const char* name, std::uint64_t length) {
  if (truncate(path(name).c_str(), static_cast<off_t>(length)) != 0) {
    std::perror(name);
    std::abort();
  }
}

std::string readScratch(const char* name) {
  std::string bytes;
  int fd = open(path(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  char block[4096];
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

Outcome guarded(void (*call)(void* context), void* context, int* leaked) {
  // A step that ended the program before has closed the standard streams.
  if (rt::standardInput.mode == rt::FileMode::closed) {
    rt::assign(rt::standardInput, "");
    rt::unchecked::openRead(rt::standardInput);
  }
  if (rt::standardOutput.mode == rt::FileMode::closed) {
    rt::assign(rt::standardOutput, "");
    rt::unchecked::create(rt::standardOutput);
  }
  rt::pendingError = 0;

  bool before[lastWatched];
  openDescriptors(before);
  Outcome outcome;
  // What an ended step left open is closed through the DOS file layer, as a
  // check does, so that its record of the open handles stays true.
  std::uint32_t mark = rt::dosOpenMark();
  try {
    call(context);
    outcome.returned = true;
  } catch (const Ended& ended) {
    outcome.exitCode = ended.code;
    rt::dosCloseSince(mark);
  }
  bool after[lastWatched];
  openDescriptors(after);
  int left = 0;
  for (int fd = firstWatched; fd < lastWatched; ++fd) {
    if (after[fd] && !before[fd]) {
      close(fd);
      ++left;
    }
  }
  if (leaked != nullptr) *leaked = outcome.returned ? left : 0;
  rt::pendingError = 0;
  return outcome;
}

void expectBytes(const char* what, std::string_view expected, std::string_view actual) {
  if (expected == actual) return;
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::fprintf(stderr, "property failed: %s differs at byte %zu (expected %zu bytes, got %zu)\n",
               what, at, expected.size(), actual.size());
  auto show = [at](const char* label, std::string_view bytes) {
    std::fprintf(stderr, "  %s:", label);
    for (std::size_t i = at < 16 ? 0 : at - 16; i < bytes.size() && i < at + 16; ++i) {
      std::fprintf(stderr, " %02x", static_cast<unsigned char>(bytes[i]));
    }
    std::fprintf(stderr, "\n");
  };
  show("expected", expected);
  show("actual  ", actual);
  std::abort();
}

}  // namespace fuzz

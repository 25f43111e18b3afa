// Test support: temporary BBS trees, running the built programs, and
// byte-exact comparisons with a readable hex dump of the difference.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bbstest {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed (with
// everything in it, write bits restored) when the object goes.
struct TempDir {
  fs::path path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  fs::path operator/(const fs::path& p) const { return path / p; }
};

// Writes bytes to a file, creating the directories on the way.
void writeFile(const fs::path& file, std::string_view bytes);
std::string readFile(const fs::path& file);
// Writes a settings file for BBS_DOS_TOOLS_CONF to name, writable by its
// owner only (mode 0644), as the programs read no other.
void writeSettingsFile(const fs::path& file, std::string_view text);
// The names in a directory, sorted.
std::vector<std::string> entries(const fs::path& directory);

// Makes a sparse file of the given size (a hole, no disk space) with each
// piece's bytes at its offset. Returns "" when made, else why the host
// cannot make it (no sparse files, no files that large), for a skip.
struct FilePiece {
  std::uint64_t offset;
  std::string bytes;
};
std::string makeSparseFile(const fs::path& file, std::uint64_t size,
                           const std::vector<FilePiece>& pieces);

// Makes a character device node at `node` with the number of the machine's
// /dev/<name> ("null", "zero", "full"), for a test that points a program at
// a device: whatever a faulty program does to the name it is given (a
// rename over it, a removal), the machine's own entry stays as it is.
// Returns "" when made and usable, else why not, for a skip (no such
// device, mknod not permitted, a file system mounted nodev, Windows).
std::string makeDeviceNode(const fs::path& node, const std::string& name);

// The run-time error report of a failure at one call, as the program writes
// it: "Runtime error NNN at MMMM:LLLL." and CR LF, where LLLL is the line of
// the call in the source file. The test names the call rather than its line,
// which moves as the code is edited: the first text must stand on exactly
// one line, and each further one is looked for on the lines after the
// previous one ({"dosListDirectory(", "RunError"}: the first RunError after
// the listing). Texts not found give a report that names the trouble and
// matches no output.
std::string reportAt(int code, std::string_view module, const fs::path& source,
                     std::initializer_list<std::string_view> call);

// Little-endian helpers for building binary records.
void putWord(std::string& record, std::size_t offset, std::uint16_t value);
void putBytes(std::string& record, std::size_t offset, std::string_view bytes);

// How a test starts a program: the one launcher of every suite. The first
// five fields hold on every host; the rest (limits, the fault library,
// another user, output to files) are POSIX only, and a Windows build that
// is asked for one of them throws.
struct Launch {
  fs::path workingDirectory;                  // empty: the current one
  std::string standardInput;                  // fed to the program, then closed
  bool inheritInput = false;                  // true: no pipe, the test's own stdin (ignored input)
  std::vector<std::string> extraEnvironment;  // "NAME=value", replacing this process's
  std::vector<std::string> removeEnvironment;  // names to drop
  // A hang ends with SIGALRM after this many seconds (0: never), so that it
  // fails its test instead of stopping the suite.
  int timeout = 0;
  int nofile = 0;        // RLIMIT_NOFILE; 0: unchanged
  long long fsize = -1;  // RLIMIT_FSIZE with SIGXFSZ ignored (writes fail, EFBIG); -1: unchanged
  // FAULT_... settings for the fault library (tests/support/faultshim.cpp),
  // which is preloaded when there are any.
  std::vector<std::string> fault;
  // Started as this user (-1: as the test), with this group and these
  // supplementary groups; the ids need no entry in /etc/passwd.
  long long uid = -1;
  unsigned gid = 0;
  std::vector<unsigned> groups;
  // A command put before the program (limitrun and its options, strace):
  // the limits above are set for it, and it starts the program.
  std::vector<std::string> wrapper;
  // For start(): where standard output and error go (empty: /dev/null; the
  // same file for both is opened once). runProgram reads both itself.
  fs::path output;
  fs::path errors;
  // For start(): standard input a pipe whose other end the test holds
  // (Started::input), to write when it will and close, instead of /dev/null.
  bool inputPipe = false;
};
// The older name of Launch, for the tests that still use it.
using RunOptions = Launch;

struct RunResult {
  int exitCode = -1;   // -1 when killed by a signal
  int signal = 0;      // always 0 on Windows
  std::string output;  // everything written to standard output
  std::string errors;  // everything written to standard error
};

// Sets or removes a variable of this process's environment (for the code
// under test that reads it, and for the programs that runProgram starts).
void setEnvironment(const std::string& name, const std::string& value);
void unsetEnvironment(const std::string& name);

// True for a Windows build that runs under wine, where some cases take
// far longer than on Windows itself.
bool underWine();

// True when the tests run under an emulator (a cross build's tests under
// qemu-user), which starts every program built for the target.
bool underEmulator();

// The command line that starts a program: the program and its arguments, or,
// for a program built for the target while the tests run under an emulator,
// the emulator's command first. The first entry is the file to execute.
std::vector<std::string> commandLine(const std::string& program,
                                     const std::vector<std::string>& arguments);

// Runs a program to its end and gives back its exit code and everything it
// wrote; its standard input is a pipe that gives launch.standardInput, then
// its end (at once when there is none).
RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const Launch& launch = {});

// A program started without waiting for it (POSIX only): standard input from
// /dev/null (or the pipe of launch.inputPipe), standard output and error to
// launch.output and launch.errors.
struct Started {
  long long pid = -1;
  int input = -1;  // with launch.inputPipe: the end the test writes, then closes
};
Started start(const std::string& program, const std::vector<std::string>& arguments,
              const Launch& launch);
// The exit code of a started program, or 128 + the signal that ended it.
int wait(Started started);

// Every file under a directory with its bytes, for "nothing else changed";
// the names are relative, with "/" between the parts.
std::map<std::string, std::string> snapshot(const fs::path& directory);

// "" when equal, else a hex dump of both around the first difference.
std::string hexDiff(std::string_view expected, std::string_view actual);

// A text with its control characters spelled out: <CR>, <LF>, <26>, and
// <N> for the others below 32.
std::string showControls(std::string_view text);

// Each line with CR LF after it, as the programs write their lines.
std::string crLfLines(const std::vector<std::string>& each);

// What --version answers for a program: its name and the project's version
// ("quorvel 1.0.0"), the copyright and the MIT licence, each line ending in
// lineEnd (CR LF for quorvel and pellucid, LF for bbsview).
std::string versionAnswer(const std::string& program, const std::string& lineEnd);

// Checks that a --help answer has the parts that people look for: the
// usage, the options, the settings, the exit status and where bugs go.
void expectHelpParts(const std::string& help, const std::string& program);

// A program's output with every mention of a temporary directory shown as
// ROOT, so that it can be compared with a fixed text.
std::string rootShown(std::string text, const fs::path& root);

// The path of a program on PATH, or "" where there is none (always on
// Windows: the programs the tests look for are POSIX ones).
std::string findProgram(const std::string& name);

}  // namespace bbstest

// Whether the programs under test are the Windows build's, started under
// wine by the host's own test executables (BBS_WINE_PROGRAMS in
// tests/CMakeLists.txt, scripts/windows-test.sh). A test that needs what
// wine cannot give a Windows program skips under wine, saying why
// (bbstest::wineCannot).
#ifndef PROGRAMS_UNDER_WINE
#define PROGRAMS_UNDER_WINE 0
#endif
#define SKIP_UNDER_WINE(why)                        \
  do {                                              \
    if (PROGRAMS_UNDER_WINE) GTEST_SKIP() << (why); \
  } while (0)

namespace bbstest::wineCannot {
inline constexpr const char* faultLibrary =
    "wine's server opens the program's files, out of reach of the preloaded fault library";
inline constexpr const char* descriptorLimit =
    "wine needs descriptors of its own: a limit on the program's is a limit on wine";
inline constexpr const char* fileSizeLimit =
    "Windows has no file-size limit: wine ends or fails the program at the host's";
inline constexpr const char* posixDevice =
    "a POSIX device, FIFO, socket or terminal where a file belongs: Windows has none of them";
inline constexpr const char* posixPaths = "the host paths are compared in their POSIX form";
inline constexpr const char* terminal =
    "needs a POSIX pseudo-terminal; a Windows console is no byte stream to read";
inline constexpr const char* otherUsers =
    "wine runs only as the owner of its prefix: a node's own user cannot start it";
inline constexpr const char* posixRacer =
    "wine keeps Windows' share modes among its own processes and renames an open file by its "
    "name: a POSIX racer swaps the name past both, as no Windows program could";
inline constexpr const char* strace =
    "strace stops wine's own calls, not the program's: its kill points are wine's";
}  // namespace bbstest::wineCannot

#define EXPECT_BYTES(expected, actual)                                    \
  do {                                                                    \
    std::string bbstest_diff_ = ::bbstest::hexDiff((expected), (actual)); \
    EXPECT_TRUE(bbstest_diff_.empty()) << bbstest_diff_;                  \
  } while (0)

// The bridge's tests: the sample BBS laid out as drive C: with the spool
// directory C:\BRIDGE, and the bridge started as the BBS's user would
// start it. A test run as root gives the tree to nobody and starts the
// bridge as nobody, since the bridge refuses to run as root.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bbstest.h"

namespace bridgetest {

namespace fs = bbstest::fs;
using bbstest::readFile;
using bbstest::writeFile;
using fs::path;

constexpr uid_t nobody = 65534;

inline bool runAsRoot() {
  return geteuid() == 0;
}

// Everything under a directory, the directory too, given to nobody.
inline void giveToNobody(const path& root) {
  if (!runAsRoot()) return;
  EXPECT_EQ(lchown(root.c_str(), nobody, nobody), 0) << root;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    EXPECT_EQ(lchown(entry.path().c_str(), nobody, nobody), 0) << entry.path();
  }
}

// The sample BBS (examples/make-sample-bbs.py) in a new directory, with the
// empty spool directory BRIDGE beside BBS, all of it the BBS user's.
struct SampleBbs {
  bbstest::TempDir root;

  path drive() const { return root.path; }
  path bbs() const { return root / "BBS"; }
  path spool() const { return root / "BRIDGE"; }
  path display() const { return bbs() / "DISPLAY" / "DIRSALL.BBS"; }

  SampleBbs() {
    const path examples = path(PROJECT_SOURCE_DIR) / "examples";
    bbstest::RunResult made = bbstest::runProgram(
        "/usr/bin/env", {"python3", (examples / "make-sample-bbs.py").string(), drive().string()});
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    fs::create_directories(spool());
    fs::copy_file(examples / "dosbox" / "QUORVEL.BAT", bbs() / "QUORVEL.BAT");
    giveToNobody(root.path);
  }

  // A request as the batch file leaves it: the control file's name and
  // CR LF, as DOS's ECHO writes it.
  void request(const std::string& fileName, const std::string& contents) const {
    writeFile(spool() / fileName, contents);
    giveToNobody(spool());
  }

  // The exit code that an answer program ends with, or -1 when the file is
  // not an answer.
  int answer(const std::string& fileName) const {
    std::error_code missing;
    if (!fs::exists(spool() / fileName, missing)) return -1;
    std::string program = readFile(spool() / fileName);
    if (program.size() != 5 || program.substr(2) != "\x4C\xCD\x21" || program[0] != '\xB8') {
      return -1;
    }
    return static_cast<unsigned char>(program[1]);
  }
};

// What quorvel writes for the sample's caller when the BBS runs it itself.
inline std::string directDisplayFile() {
  SampleBbs direct;
  bbstest::RunOptions options;
  options.workingDirectory = direct.bbs();
  options.extraEnvironment = {"DOS_DRIVE_C=" + direct.drive().string()};
  bbstest::RunResult run = bbstest::runProgram(QUORVEL_EXE, {"C:\\BBS\\QUORVEL.CTL"}, options);
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  return readFile(direct.display());
}

struct Started {
  pid_t pid = -1;
  path errors;  // the bridge's standard error, its log
};

// Starts the bridge in the BBS's directory with the sample's drive mapping,
// as nobody when the test runs as root; its standard error goes to a file.
inline Started startBridge(const SampleBbs& bbs, std::vector<std::string> arguments,
                           bool asRoot = false) {
  Started s;
  s.errors = bbs.root / "bridge.log";
  std::string program = DOSBRIDGE_EXE;
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string drive = "DOS_DRIVE_C=" + bbs.drive().string();
  std::string home = bbs.bbs().string();
  s.pid = fork();
  if (s.pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int err = open(s.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(err, 1);
    dup2(err, 2);
    for (int fd = 3; fd < 1024; ++fd) close(fd);  // as a service manager starts it
    if (runAsRoot() && !asRoot) {
      if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(125);
    }
    if (chdir(home.c_str()) != 0) _exit(126);
    putenv(drive.data());
    alarm(60);  // a hang fails the test instead of stopping it
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return s;
}

// The exit code, or 128 + the signal that ended the bridge.
inline int waitFor(const Started& s) {
  int status = 0;
  while (waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Served {
  int exitCode = -1;
  std::string log;
};

// The log without quorvel's warning about the sample's area 7, whose list
// is missing on purpose (one line each run).
inline std::string withoutSampleWarning(std::string log) {
  const std::string start = "quorvel: warning: area 7: list C:\\BBS\\FILES\\WIN31.LST (";
  for (std::size_t at; (at = log.find(start)) != std::string::npos;) {
    std::size_t end = log.find('\n', at);
    log.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
  return log;
}

// One look at the spool (--once), with the sample's control file allowed
// unless the test names others.
inline Served serveOnce(const SampleBbs& bbs,
                        std::vector<std::string> controlFiles = {"C:\\BBS\\QUORVEL.CTL"},
                        std::string quorvel = QUORVEL_EXE) {
  std::vector<std::string> arguments = {"--once", "--quorvel", quorvel, bbs.spool().string()};
  arguments.insert(arguments.end(), controlFiles.begin(), controlFiles.end());
  Started s = startBridge(bbs, arguments);
  Served served;
  served.exitCode = waitFor(s);
  served.log = withoutSampleWarning(readFile(s.errors));
  return served;
}

// Waits up to ten seconds for a file to appear.
inline bool appears(const path& file) {
  for (int i = 0; i < 1000; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace bridgetest

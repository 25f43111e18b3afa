// The bridge's tests: the sample BBS laid out as drive C: with the spool
// directory C:\BRIDGE, and the bridge started as the BBS's user would
// start it. A test run as root gives the tree to nobody and starts the
// bridge as nobody, since the bridge refuses to run as root.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bbstest.h"
#include "trees.h"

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

// The sample BBS (bbstest::SampleBbs) in a new directory, with the empty
// spool directory BRIDGE beside BBS, all of it the BBS user's.
struct SampleBbs {
  bbstest::SampleBbs sample;
  const bbstest::TempDir& root = sample.root;

  path drive() const { return sample.drive(); }
  path bbs() const { return sample.bbs(); }
  path spool() const { return root / "BRIDGE"; }
  path display() const { return sample.display(); }

  SampleBbs() {
    fs::create_directories(spool());
    fs::copy_file(path(PROJECT_SOURCE_DIR) / "examples" / "dosbox" / "QUORVEL.BAT",
                  bbs() / "QUORVEL.BAT");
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
  bbstest::RunResult run =
      bbstest::runProgram(QUORVEL_EXE, {"C:\\BBS\\QUORVEL.CTL"}, direct.sample.launch());
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  return readFile(direct.display());
}

struct Started {
  pid_t pid = -1;
  path errors;  // the bridge's standard error, its log
};

// Starts the bridge in the BBS's directory with the sample's drive mapping,
// as nobody when the test runs as root, for at most a minute (a hang fails
// the test instead of stopping it); its standard output and error go to a
// file.
inline Started startBridge(const SampleBbs& bbs, std::vector<std::string> arguments,
                           bool asRoot = false) {
  Started s;
  s.errors = bbs.root / "bridge.log";
  bbstest::Launch launch = bbs.sample.launch();
  launch.timeout = 60;
  launch.output = s.errors;
  launch.errors = s.errors;
  if (runAsRoot() && !asRoot) {
    launch.uid = nobody;
    launch.gid = nobody;
  }
  s.pid = static_cast<pid_t>(bbstest::start(DOSBRIDGE_EXE, arguments, launch).pid);
  return s;
}

// The exit code, or 128 + the signal that ended the bridge.
inline int waitFor(const Started& s) {
  return bbstest::wait({s.pid});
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

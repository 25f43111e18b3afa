// The publication tests: the display file and the message are published
// whole, with several nodes at once, killed at any call, on a full disk or
// beyond the file-size limit, and while a mail processor scans. POSIX only
// (processes started by fork, limits, tmpfs, strace).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "arealayout.h"
#include "bbstest.h"
#include "smallfilesystem.h"

namespace publication {

namespace fs = bbstest::fs;
using bbstest::findProgram;
using bbstest::readFile;
using bbstest::SmallFileSystem;
using bbstest::writeFile;
using fs::path;

// A program started without waiting for it: standard input from /dev/null,
// standard output and error to files (or /dev/null).
struct Started {
  pid_t pid = -1;
};

struct Launch {
  path workingDirectory;
  std::vector<std::string> environment;  // "NAME=value", added to this process's
  path output = "/dev/null";             // standard output
  long long fsize = -1;                  // RLIMIT_FSIZE (SIGXFSZ ignored), -1: unchanged
  path errors = "/dev/null";             // standard error
  // Run as this user (-1: as the test), with this group and these
  // supplementary groups: ids need no entry in /etc/passwd.
  long long uid = -1;
  gid_t gid = 0;
  std::vector<gid_t> groups;
};

inline Started start(const std::string& program, const std::vector<std::string>& arguments,
                     const Launch& launch) {
  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The launch's variables replace this process's of the same name.
  std::vector<std::string> env = launch.environment;
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    for (const std::string& mine : env) {
      std::size_t eq = mine.find('=');
      replaced = replaced || entry.substr(0, eq + 1) == std::string_view(mine).substr(0, eq + 1);
    }
    if (!replaced) envp.push_back(*e);
  }
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  Started s;
  s.pid = fork();
  if (s.pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(launch.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (!launch.workingDirectory.empty() && chdir(launch.workingDirectory.c_str()) != 0) _exit(126);
    if (launch.fsize >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(launch.fsize), static_cast<rlim_t>(launch.fsize)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (launch.uid >= 0) {
      bool switched = setgroups(launch.groups.size(), launch.groups.data()) == 0 &&
                      setgid(launch.gid) == 0 && setuid(static_cast<uid_t>(launch.uid)) == 0;
      if (!switched) _exit(125);
    }
    alarm(60);  // a hang fails the test instead of stopping it
    execve(program.c_str(), argv.data(), envp.data());
    _exit(126);
  }
  return s;
}

// The exit code, or 128 + the signal that ended the program.
inline int wait(Started s) {
  int status = 0;
  while (waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int run(const std::string& program, const std::vector<std::string>& arguments,
               const Launch& launch) {
  return wait(start(program, arguments, launch));
}

// The names in a directory that match a pattern (the temporary files).
inline std::vector<std::string> namesLike(const path& dir, const std::string& pattern) {
  std::vector<std::string> names;
  std::regex re(pattern);
  if (!fs::exists(dir)) return names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (std::regex_match(name, re)) names.push_back(name);
  }
  return names;
}

// A message file with its date field (the time of its run) zeroed, so that
// the messages of two runs compare equal when all else is.
inline std::string readMessage(const path& file) {
  std::string bytes = bbstest::readFile(file);
  if (bytes.size() >= 164) bytes.replace(144, 20, 20, '\0');
  return bytes;
}

inline const char* quorvelTemporary = "quorvel-[0-9a-f]{16}\\.tmp";
inline const char* pellucidTemporary = "pellucid-[0-9a-f]{16}\\.tmp";

// One record of MWORK\FAREA.DAT.
inline std::string areaRecord(std::int16_t minSecurity, const std::string& description,
                              const std::string& listPath) {
  return arealayout::record(minSecurity, 0, description, listPath);
}

// A BBS of several nodes, mapped as drive C:, home C:\BBS\. Node n has its
// drop directory C:\NODEn\ (SYSDAT2.DAT and VARNIK.SYS) and control file
// NODEn.CTL; its caller has security level levels[n-1]. There are `areas`
// file areas; area k is seen from level 10 * (k % 4) on, with a list of k
// files, so that callers of different levels get different display files,
// of a few kilobytes each (more than one 128-byte buffer, so a torn file
// would show). An old display file is there.
struct NodesTree {
  bbstest::TempDir dir;
  std::vector<int> levels;

  path bbs() const { return dir / "BBS"; }
  path display() const { return bbs() / "DISPLAY" / "DIRSALL.BBS"; }
  path displayDirectory() const { return bbs() / "DISPLAY"; }
  std::string control(int node) const { return "NODE" + std::to_string(node) + ".CTL"; }

  explicit NodesTree(std::vector<int> callerLevels, int areas = 40) : levels(callerLevels) {
    std::string system = "C:\\BBS\\";
    system.resize(81, '\0');
    for (std::size_t n = 1; n <= levels.size(); ++n) {
      std::string node = "NODE" + std::to_string(n);
      writeFile(dir / control(static_cast<int>(n)),
                "C:\\" + node + "\\\r\n" + node + "\r\n\r\nNODE " + std::to_string(n) + "\r\n");
      writeFile(dir / node / "SYSDAT2.DAT", system);
      writeFile(dir / node / "VARNIK.SYS", "1\r\nCALLER " + std::to_string(n) + "\r\nTOWN\r\n" +
                                               std::to_string(levels[n - 1]) + "\r\n");
    }
    writeFile(bbs() / "MWORK" / "MCONF.DAT", std::string(256, 'C'));
    std::string records;
    for (int k = 1; k <= areas; ++k) {
      std::string list = "C:\\BBS\\LISTS\\L" + std::to_string(k) + ".LST";
      records +=
          areaRecord(static_cast<std::int16_t>(10 * (k % 4)), "Area " + std::to_string(k), list);
      std::string text;
      for (int f = 0; f < k; ++f) text += "FILE" + std::to_string(f) + ".ZIP      1000\r\n";
      writeFile(bbs() / "LISTS" / ("L" + std::to_string(k) + ".LST"), text);
    }
    writeFile(bbs() / "MWORK" / "FAREA.DAT", records);
    std::string users;
    // Users 0 and 1: one conference group and a flag word per area, none set.
    for (int w = 0; w < 2 * (5 + areas); ++w) bbstest::putWord(users, users.size(), 0);
    writeFile(bbs() / "MWORK" / "USERS.SUP", users);
    writeFile(display(), "OLD DISPLAY FILE\r\n");
  }

  Launch launch() const {
    Launch l;
    l.workingDirectory = dir.path;
    l.environment = {"DOS_DRIVE_C=" + dir.path.string()};
    return l;
  }
};

// A fax log and a netmail directory with 1.MSG, 2.MSG and 4.MSG.
struct NetmailTree {
  bbstest::TempDir dir;

  path netmail() const { return dir / "NETMAIL"; }

  NetmailTree() {
    writeFile(dir / "PELLUCID.CFG",
              "C:\\FAX\\FAX.LOG\r\nC:\\NETMAIL\r\nJohn Sysop\r\n1:2400/10 1\r\n");
    writeFile(dir / "FAX" / "FAX.LOG",
              "Fax from 555-0100\r\n3 pages\r\nmiddle\r\nreceived 12:00\r\n");
    for (const char* name : {"1.MSG", "2.MSG", "4.MSG"}) {
      writeFile(netmail() / name, std::string("earlier message ") + name);
    }
  }

  static std::string text() { return "Fax from 555-0100\r\n3 pages\r\nreceived 12:00\r\n"; }

  Launch launch() const {
    Launch l;
    l.workingDirectory = dir.path;
    l.environment = {"DOS_DRIVE_C=" + dir.path.string()};
    return l;
  }
};

}  // namespace publication

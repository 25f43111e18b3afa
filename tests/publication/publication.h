// The publication tests: the display file and the message are published
// whole, with several nodes at once, killed at any call, on a full disk or
// beyond the file-size limit, and while a mail processor scans. POSIX only
// (processes started by fork, limits, tmpfs, strace).
#pragma once

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bbstest.h"
#include "smallfilesystem.h"
#include "trees.h"

namespace publication {

namespace fs = bbstest::fs;
using bbstest::findProgram;
using bbstest::readFile;
using bbstest::SmallFileSystem;
using bbstest::writeFile;
using fs::path;

// The test support's launcher: standard input from /dev/null, standard
// output and error to the launch's files (/dev/null unless it names
// others).
using bbstest::Launch;
using bbstest::start;
using bbstest::Started;
using bbstest::wait;

// A launch that SIGALRM ends after a minute: a hang fails the test instead
// of stopping it. Every run of these tests starts from one.
inline Launch bounded() {
  Launch launch;
  launch.timeout = 60;
  return launch;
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

// A BBS of several nodes, mapped as drive C:, home C:\BBS\. Node n has its
// drop directory C:\NODEn\ (SYSDAT2.DAT and VARNIK.SYS) and control file
// NODEn.CTL; its caller has security level levels[n-1]. There are `areas`
// file areas; area k is seen from level 10 * (k % 4) on, with a list of k
// files, so that callers of different levels get different display files,
// of a few kilobytes each (more than one 128-byte buffer, so a torn file
// would show). An old display file is there.
struct NodesTree {
  bbstest::BbsTree tree{bbstest::BbsTree::empty};
  const bbstest::TempDir& dir = tree.dir;
  std::vector<int> levels;

  path bbs() const { return tree.home(); }
  path display() const { return tree.displayFile(); }
  path displayDirectory() const { return bbs() / "DISPLAY"; }
  std::string control(int node) const { return "NODE" + std::to_string(node) + ".CTL"; }

  explicit NodesTree(std::vector<int> callerLevels, int areas = 40) : levels(callerLevels) {
    for (std::size_t n = 1; n <= levels.size(); ++n) {
      std::string node = "NODE" + std::to_string(n);
      tree.writeControl(
          "C:\\" + node + "\\\r\n" + node + "\r\n\r\nNODE " + std::to_string(n) + "\r\n",
          control(static_cast<int>(n)));
      tree.writeSystem("C:\\BBS\\", node);
      tree.writeDrop("1\r\nCALLER " + std::to_string(n) + "\r\nTOWN\r\n" +
                         std::to_string(levels[n - 1]) + "\r\n",
                     node);
    }
    tree.writeConferences(1);
    std::vector<bbstest::Area> records;
    for (int k = 1; k <= areas; ++k) {
      std::string list = "C:\\BBS\\LISTS\\L" + std::to_string(k) + ".LST";
      records.push_back(
          {static_cast<std::int16_t>(10 * (k % 4)), 0, "Area " + std::to_string(k), list});
      std::string text;
      for (int f = 0; f < k; ++f) text += "FILE" + std::to_string(f) + ".ZIP      1000\r\n";
      tree.writeList(path("BBS") / "LISTS" / ("L" + std::to_string(k) + ".LST"), text);
    }
    tree.writeAreas(records);
    // Users 0 and 1: one conference group and a flag word per area, none set.
    std::string user = bbstest::userRecord(1, {0, 0, 0, 0, 0}, {}, static_cast<std::size_t>(areas));
    tree.writeUsers({user, user});
    writeFile(display(), "OLD DISPLAY FILE\r\n");
  }

  Launch launch() const {
    Launch l = tree.launch();
    l.timeout = bounded().timeout;
    return l;
  }
};

// A fax log and a netmail directory with 1.MSG, 2.MSG and 4.MSG.
struct NetmailTree {
  bbstest::NetmailTree tree;
  const bbstest::TempDir& dir = tree.dir;

  path netmail() const { return tree.netmail(); }
  static std::string text() { return bbstest::NetmailTree::expectedText(); }
  Launch launch() const {
    Launch l = tree.launch();
    l.timeout = bounded().timeout;
    return l;
  }
};

}  // namespace publication

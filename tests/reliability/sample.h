// Small sample trees for the fault tests, the runs under the test helpers
// (limits, the fault library) and the checks every fault test makes: the
// report, its exit code, and which files changed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "arealayout.h"
#include "bbstest.h"
#include "displaylayout.h"

namespace reliability {

using bbstest::fs::path;
using Snapshot = std::map<std::string, std::string>;

// A message file with its date field (the time of its run) zeroed, so that
// the messages of two runs compare equal when all else is.
inline std::string readMessage(const path& file) {
  std::string bytes = bbstest::readFile(file);
  if (bytes.size() >= 164) bytes.replace(144, 20, 20, '\0');
  return bytes;
}

// One record of MWORK\FAREA.DAT.
inline std::string areaRecord(std::int16_t minSecurity, std::uint16_t accessMode,
                              const std::string& description, const std::string& listPath) {
  return arealayout::record(minSecurity, accessMode, description, listPath);
}

// A BBS in a temporary directory mapped as drive C:, home C:\BBS\, caller 1
// at level 10, two conferences and three areas: 1 open to all with list
// ONE.LST (2 files, 1048560 bytes), 2 for level 100 only, 3 flagged for the
// caller with list TWO.LST (1 file, 524280 bytes). An old display file is
// there from an earlier run.
struct QuorvelTree {
  bbstest::TempDir dir;

  path bbs() const { return dir / "BBS"; }
  path display() const { return bbs() / "DISPLAY" / "DIRSALL.BBS"; }
  path mwork(const char* name) const { return bbs() / "MWORK" / name; }
  path list(const char* name) const { return bbs() / "LISTS" / name; }

  QuorvelTree() {
    bbstest::writeFile(dir / "QUORVEL.CTL", "C:\\BBS\\\r\nNODE 1\r\n\r\nHELLO\r\n");
    std::string system = "C:\\BBS\\";
    system.resize(81, '\0');
    bbstest::writeFile(bbs() / "SYSDAT2.DAT", system);
    bbstest::writeFile(bbs() / "VARNIK.SYS", "1\r\nJANE CALLER\r\nPORTLAND\r\n10\r\n");
    bbstest::writeFile(mwork("MCONF.DAT"), std::string(2 * 256, 'C'));
    bbstest::writeFile(mwork("FAREA.DAT"),
                       areaRecord(0, 0, "Uploads", "C:\\BBS\\LISTS\\ONE.LST") +
                           areaRecord(100, 0, "Sysop only", "C:\\BBS\\LISTS\\ONE.LST") +
                           areaRecord(500, 1, "Flagged", "C:\\BBS\\LISTS\\TWO.LST"));
    std::string users;
    for (int c = 0; c < 2; ++c) {
      for (std::uint16_t w : {0xFFFF, 1, 0x0101, 1, 0xFFFF})
        bbstest::putWord(users, users.size(), w);
    }
    for (std::uint16_t w : {0, 0, 1}) bbstest::putWord(users, users.size(), w);
    bbstest::writeFile(mwork("USERS.SUP"), users);
    bbstest::writeFile(list("ONE.LST"),
                       "FIRST.ZIP     524280  03-12-95  A file\r\n  described on two lines\r\n"
                       "SECOND.ZIP    524280  03-12-95\r\n");
    bbstest::writeFile(list("TWO.LST"), "THIRD.ZIP     524280\r\n");
    bbstest::writeFile(display(), "OLD DISPLAY FILE\r\n");
  }

  // The display file of a complete run. Without list ONE.LST area 1 shows
  // 0 files, without TWO.LST area 3 does.
  enum class Unreadable { none, one, two };
  static std::string expectedDisplay(Unreadable list = Unreadable::none) {
    bool one = list != Unreadable::one, two = list != Unreadable::two;
    const char* total = one && two ? "   3" : one ? "   2" : "   1";
    const char* totalMegabytes = one && two ? "  1.5" : one ? "  1.0" : "  0.5";
    return "HELLO" + displaylayout::header +
           displaylayout::row(1, "Uploads", one ? "   2" : "   0", one ? "  1.0" : "  0.0") +
           displaylayout::row(3, "Flagged", two ? "   1" : "   0", two ? "  0.5" : "  0.0") +
           displaylayout::footer(total, totalMegabytes);
  }

  bbstest::RunOptions options() const {
    bbstest::RunOptions o;
    o.workingDirectory = dir.path;
    o.extraEnvironment = {"DOS_DRIVE_C=" + dir.path.string()};
    return o;
  }
};

// A fax log and a netmail directory holding 1.MSG, 2.MSG and 4.MSG: the new
// message is 3.MSG.
struct PellucidTree {
  bbstest::TempDir dir;

  path netmail() const { return dir / "NETMAIL"; }
  path log() const { return dir / "FAX" / "FAX.LOG"; }

  PellucidTree() {
    bbstest::writeFile(dir / "PELLUCID.CFG",
                       "C:\\FAX\\FAX.LOG\r\nC:\\NETMAIL\r\nJohn Sysop\r\n1:2400/10 1\r\n");
    bbstest::writeFile(log(), "Fax from 555-0100\r\n3 pages\r\nmiddle\r\nreceived 12:00\r\n");
    for (const char* name : {"1.MSG", "2.MSG", "4.MSG"}) {
      bbstest::writeFile(netmail() / name, std::string("earlier message ") + name);
    }
  }

  // The text after the 190-byte header of the new message.
  static std::string expectedText() { return "Fax from 555-0100\r\n3 pages\r\nreceived 12:00\r\n"; }

  bbstest::RunOptions options() const {
    bbstest::RunOptions o;
    o.workingDirectory = dir.path;
    o.extraEnvironment = {"DOS_DRIVE_C=" + dir.path.string()};
    return o;
  }
};

// Limits for limitrun, and the fault library's settings.
struct Launch {
  int timeout = 30;
  int nofile = 0;                  // 0: unchanged
  long long fsize = 0;             // 0: unchanged
  std::vector<std::string> fault;  // FAULT_... settings; the fault library is preloaded
  std::vector<std::string> more;   // further limitrun options (BrokenOutputs::option)
};

// Standard output that takes no bytes, for limitrun's --stdout: "closed",
// "broken" (a pipe without reader) or "full", a full device node that the
// test makes for itself, never the machine's /dev/full. why says why no
// node could be made; a test then skips its "full" case, after the others.
struct BrokenOutputs {
  bbstest::TempDir devices;
  std::string why = bbstest::makeDeviceNode(devices / "full", "full");

  bool lacks(const std::string& how) const { return how == "full" && !why.empty(); }
  std::vector<std::string> option(const std::string& how) const {
    if (how != "full") return {"--stdout", how};
    return {"--stdout", "full=" + (devices / "full").string()};
  }
};

inline bbstest::RunResult run(const std::string& program, const std::vector<std::string>& arguments,
                              bbstest::RunOptions options, const Launch& launch = {}) {
  std::vector<std::string> args = {"--timeout", std::to_string(launch.timeout)};
  if (launch.nofile > 0) args.insert(args.end(), {"--nofile", std::to_string(launch.nofile)});
  if (launch.fsize > 0) args.insert(args.end(), {"--fsize", std::to_string(launch.fsize)});
  args.insert(args.end(), launch.more.begin(), launch.more.end());
  args.push_back(program);
  args.insert(args.end(), arguments.begin(), arguments.end());
  // A sanitizer build's runtime: its own library would refuse to come after
  // the fault library, and its leak check at exit needs descriptors.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asanOptions = std::string("ASAN_OPTIONS=") + (asan ? asan : "");
  if (!launch.fault.empty()) {
    options.extraEnvironment.push_back(std::string("LD_PRELOAD=") + FAULTSHIM_SO);
    asanOptions += ":verify_asan_link_order=0";
    for (const std::string& f : launch.fault) options.extraEnvironment.push_back(f);
  }
  if (launch.nofile > 0) asanOptions += ":detect_leaks=0";
  options.extraEnvironment.push_back(asanOptions);
  return bbstest::runProgram(LIMITRUN_EXE, args, options);
}

inline bbstest::RunResult runQuorvel(const QuorvelTree& tree, const Launch& launch = {}) {
  return run(QUORVEL_EXE, {"QUORVEL.CTL"}, tree.options(), launch);
}

inline bbstest::RunResult runPellucid(const PellucidTree& tree, const Launch& launch = {}) {
  return run(PELLUCID_EXE, {"PELLUCID.CFG"}, tree.options(), launch);
}

// The number in the run-time error report that ends the output, -1 if none.
inline int reportedError(const std::string& output) {
  static const std::regex report("Runtime error (\\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$");
  std::smatch m;
  return std::regex_search(output, m, report) ? std::stoi(m[1]) : -1;
}

// Names of the files that differ between two snapshots, added or removed.
inline std::set<std::string> changedFiles(const Snapshot& before, const Snapshot& after) {
  std::set<std::string> changed;
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    if (it == after.end() || it->second != bytes) changed.insert(name);
  }
  for (const auto& [name, bytes] : after) {
    if (before.find(name) == before.end()) changed.insert(name);
  }
  return changed;
}

inline std::string joined(const std::set<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "(none)" : s;
}

}  // namespace reliability

// The run ended with the report for code and exit code code.
#define EXPECT_REPORT(result, code)                                                      \
  do {                                                                                   \
    EXPECT_EQ(::reliability::reportedError((result).output), (code)) << (result).output; \
    EXPECT_EQ((result).exitCode, (code)) << (result).output << (result).errors;          \
  } while (0)

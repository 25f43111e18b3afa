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
#include "trees.h"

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
  bbstest::BbsTree tree{bbstest::BbsTree::empty};
  const bbstest::TempDir& dir = tree.dir;

  path bbs() const { return tree.home(); }
  path display() const { return tree.displayFile(); }
  path mwork(const char* name) const { return tree.mwork(name); }
  path list(const char* name) const { return bbs() / "LISTS" / name; }

  QuorvelTree() {
    tree.writeControl("C:\\BBS\\\r\nNODE 1\r\n\r\nHELLO\r\n");
    tree.writeSystem("C:\\BBS\\");
    tree.writeDrop("1\r\nJANE CALLER\r\nPORTLAND\r\n10\r\n");
    tree.writeConferences(2);
    tree.writeAreas({{0, 0, "Uploads", "C:\\BBS\\LISTS\\ONE.LST"},
                     {100, 0, "Sysop only", "C:\\BBS\\LISTS\\ONE.LST"},
                     {500, 1, "Flagged", "C:\\BBS\\LISTS\\TWO.LST"}});
    tree.writeUsers({bbstest::userRecord(2, bbstest::flaggedConference, {0, 0, 1}, 3)});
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

  bbstest::Launch options() const { return tree.launch(); }
};

// A fax log and a netmail directory holding 1.MSG, 2.MSG and 4.MSG: the new
// message is 3.MSG.
struct PellucidTree {
  bbstest::NetmailTree tree;
  const bbstest::TempDir& dir = tree.dir;

  path netmail() const { return tree.netmail(); }
  path log() const { return tree.log(); }
  static std::string expectedText() { return bbstest::NetmailTree::expectedText(); }
  bbstest::Launch options() const { return tree.launch(); }
};

// The limits and the fault library's settings of a run (bbstest::Launch:
// timeout, nofile, fsize, fault, and limitrun as the wrapper).
using Launch = bbstest::Launch;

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

// limitrun with its options (--stdout, --fsize-signal, --stdin-terminal),
// as the wrapper of a run.
inline std::vector<std::string> limitrun(std::vector<std::string> options) {
  options.insert(options.begin(), LIMITRUN_EXE);
  return options;
}

// A run where the tree's launch says, under the limits of `limits`; a hang
// ends after 30 seconds unless the limits say otherwise.
inline bbstest::RunResult run(const std::string& program, const std::vector<std::string>& arguments,
                              bbstest::Launch where, const Launch& limits = {}) {
  where.timeout = limits.timeout > 0 ? limits.timeout : 30;
  where.nofile = limits.nofile;
  where.fsize = limits.fsize;
  where.fault = limits.fault;
  where.wrapper = limits.wrapper;
  return bbstest::runProgram(program, arguments, where);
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

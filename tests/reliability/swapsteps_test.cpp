// The temporary file swapped for a symbolic link to a file elsewhere before
// each step of a run, one step per run (the fault library's FAULT_SWAP_AT:
// every open, read, write, close, unlink, rename and link on the tree), as
// another user of the directory could: the file elsewhere is never written,
// the link is never published, and the run ends with 0 and its own whole
// file. Then another program's "3.msg" appearing just before pellucid's
// link: the number is not taken twice.
#ifndef _WIN32
#include <sys/stat.h>

#include <cstring>
#include <iostream>
#include <set>
#include <sstream>

#include "sample.h"

namespace reliability {
namespace {

namespace fs = bbstest::fs;

constexpr const char* outsideBytes = "not to be written\n";

bool isSymbolicLink(const path& p) {
  struct stat s;
  return lstat(p.c_str(), &s) == 0 && S_ISLNK(s.st_mode);
}

struct Swap {
  bbstest::TempDir outside;
  path target = outside / "PRECIOUS";
  path marker = outside / "swapped";
  Swap() { bbstest::writeFile(target, outsideBytes); }
  std::vector<std::string> fault(const path& tree, const std::string& name, std::size_t at) const {
    return {"FAULT_DIR=" + tree.string(), "FAULT_SWAP_AT=" + std::to_string(at),
            "FAULT_SWAP_NAME=" + (tree / name).string(), "FAULT_SWAP_TARGET=" + target.string(),
            "FAULT_SWAPPED=" + marker.string()};
  }
  bool reached() const { return fs::exists(marker); }
  bool swapped() const { return reached() && bbstest::readFile(marker) == "swapped"; }
  bool untouched() const {
    return !isSymbolicLink(target) && bbstest::readFile(target) == outsideBytes;
  }
};

// What the swapped steps came to, for the measured line.
struct Outcomes {
  int steps = 0, outsideWritten = 0, linkPublished = 0, failed = 0, wrongBytes = 0;
  void add(bool outside, bool linked, int code, bool right) {
    ++steps;
    outsideWritten += !outside;
    linkPublished += linked;
    failed += code != 0;
    wrongBytes += !right;
  }
  std::string line(const char* program) const {
    return std::string("measured: ") + program + ", temporary swapped before each of " +
           std::to_string(steps) + " steps: outside file written in " +
           std::to_string(outsideWritten) + ", link published in " + std::to_string(linkPublished) +
           ", exit not 0 in " + std::to_string(failed) + ", not its own whole file in " +
           std::to_string(wrongBytes);
  }
};

TEST(SwapAtEveryStep, Pellucid) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  std::string message;
  {
    PellucidTree tree;
    ASSERT_EQ(runPellucid(tree).exitCode, 0);
    message = readMessage(tree.netmail() / "3.MSG");
  }
  Outcomes outcomes;
  for (std::size_t at = 1; at < 200; ++at) {
    SCOPED_TRACE("swapped before step " + std::to_string(at));
    PellucidTree tree;
    Swap swap;
    bbstest::RunResult r =
        runPellucid(tree, {.fault = swap.fault(tree.dir.path, "NETMAIL/pellucid-*.tmp", at)});
    if (!swap.reached()) break;
    bool linked = isSymbolicLink(tree.netmail() / "3.MSG");
    bool right = !linked && readMessage(tree.netmail() / "3.MSG") == message;
    if (swap.swapped()) outcomes.add(swap.untouched(), linked, r.exitCode, right);
    EXPECT_TRUE(swap.untouched()) << "the file outside the netmail directory was written";
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(linked) << "the link is published";
    EXPECT_TRUE(right) << "3.MSG is not the run's own whole message";
    for (const char* name : {"1.MSG", "2.MSG", "4.MSG", "5.MSG"}) {
      EXPECT_EQ(fs::exists(tree.netmail() / name), name[0] != '5') << name;
    }
  }
  EXPECT_GT(outcomes.steps, 10);
  std::cout << outcomes.line("pellucid") << "\n";
}

TEST(SwapAtEveryStep, Quorvel) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  Outcomes outcomes;
  for (std::size_t at = 1; at < 400; ++at) {
    SCOPED_TRACE("swapped before step " + std::to_string(at));
    QuorvelTree tree;
    Swap swap;
    bbstest::RunResult r =
        runQuorvel(tree, {.fault = swap.fault(tree.dir.path, "BBS/DISPLAY/quorvel-*.tmp", at)});
    if (!swap.reached()) break;
    bool linked = isSymbolicLink(tree.display());
    bool right = !linked && bbstest::readFile(tree.display()) == QuorvelTree::expectedDisplay();
    if (swap.swapped()) outcomes.add(swap.untouched(), linked, r.exitCode, right);
    EXPECT_TRUE(swap.untouched()) << "the file outside the display directory was written";
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(linked) << "the link is published";
    EXPECT_TRUE(right) << "the display file is not the run's own whole list";
  }
  EXPECT_GT(outcomes.steps, 10);
  std::cout << outcomes.line("quorvel") << "\n";
}

// A user who swaps every temporary for a symbolic link just before its
// rename: the run makes its file anew three times, then gives up with 5
// (access denied), never writing the file outside, and leaves no
// temporary. (The user's last link stays where the rename put it.)
TEST(SwapBeforeEveryRename, QuorvelGivesUpWith5) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  QuorvelTree tree;
  Swap swap;
  path log = tree.dir / "calls.log";
  bbstest::RunResult r = runQuorvel(
      tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(), "FAULT_SWAP_RENAMES=1",
                       "FAULT_SWAP_NAME=" + (tree.bbs() / "DISPLAY" / "quorvel-*.tmp").string(),
                       "FAULT_SWAP_TARGET=" + swap.target.string(), "FAULT_LOG=" + log.string()}});
  EXPECT_REPORT(r, 5);
  EXPECT_TRUE(swap.untouched()) << "the file outside the display directory was written";
  std::set<std::string> temporaries;
  std::istringstream calls(bbstest::readFile(log));
  for (std::string line; std::getline(calls, line);) {
    std::size_t at = line.find(" open ");
    if (at != std::string::npos && line.find("/DISPLAY/quorvel-") != std::string::npos) {
      temporaries.insert(line.substr(at + 6));
    }
  }
  EXPECT_EQ(temporaries.size(), 4u) << bbstest::readFile(log);
  EXPECT_EQ(bbstest::entries(tree.bbs() / "DISPLAY"), std::vector<std::string>{"DIRSALL.BBS"})
      << "a temporary stays";
}

// A rename that the checks at the start could not foresee, refused at the
// end: the finished list is copied into the display file in place, with
// the warning. Any other failure of the rename is the run's report, and
// the old display file stays.
TEST(RenameRefused, AtTheEndTheListIsCopiedInPlace) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  struct Case {
    int error;
    int code;
  };
  for (Case c : {Case{EPERM, 0}, Case{EBUSY, 0}, Case{EXDEV, 0}, Case{EACCES, 0}, Case{EIO, 162}}) {
    SCOPED_TRACE("rename fails with " + std::string(std::strerror(c.error)));
    QuorvelTree tree;
    std::string old = bbstest::readFile(tree.display());
    bbstest::RunResult r = runQuorvel(
        tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(), "FAULT_CALL=rename",
                         "FAULT_PATH=" + (tree.bbs() / "DISPLAY" / "quorvel-*.tmp").string(),
                         "FAULT_ERRNO=" + std::to_string(c.error)}});
    EXPECT_EQ(r.exitCode, c.code) << r.output;
    std::string display = bbstest::readFile(tree.display());
    EXPECT_EQ(display, c.code == 0 ? QuorvelTree::expectedDisplay() : old);
    EXPECT_EQ(r.errors.find("written in place, not replaced whole: the system refused to rename a "
                            "new file over it") != std::string::npos,
              c.code == 0)
        << r.errors;
    std::vector<std::string> names = bbstest::entries(tree.bbs() / "DISPLAY");
    EXPECT_EQ(names, std::vector<std::string>{"DIRSALL.BBS"}) << "no temporary left";
  }
}

// A writer that takes no lock makes "3.msg" (or "3.mSg") after pellucid's
// search and before its link: pellucid takes its link back and is 5.MSG.
TEST(ForeignSpelling, AppearingBeforeTheLink) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  for (const char* foreign : {"3.msg", "3.mSg"}) {
    SCOPED_TRACE(foreign);
    PellucidTree tree;
    bbstest::RunResult r =
        runPellucid(tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(),
                                     "FAULT_PLANT=" + (tree.netmail() / foreign).string()}});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(bbstest::readFile(tree.netmail() / foreign), "foreign");
    EXPECT_FALSE(fs::exists(tree.netmail() / "3.MSG"));
    EXPECT_EQ(bbstest::readFile(tree.netmail() / "5.MSG").substr(190),
              PellucidTree::expectedText());
    std::vector<std::string> names = bbstest::entries(tree.netmail());
    EXPECT_EQ(names, (std::vector<std::string>{"1.MSG", "2.MSG", foreign, "4.MSG", "5.MSG"}));
  }
}

// The message made anew for the next number is flushed before it gets its
// name, as the first was: that flush failing (a failing device) is the
// run's report once the message has its name.
TEST(ForeignSpelling, FlushOfTheFileMadeAnewFails) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  PellucidTree tree;
  bbstest::RunResult r = runPellucid(
      tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(),
                       "FAULT_PLANT=" + (tree.netmail() / "3.msg").string(), "FAULT_CALL=fsync",
                       "FAULT_PATH=" + (tree.netmail() / "pellucid-*.tmp").string(),
                       "FAULT_FSYNC_AT=2"}});
  EXPECT_REPORT(r, 162);
  EXPECT_EQ(bbstest::readFile(tree.netmail() / "5.MSG").substr(190), PellucidTree::expectedText());
}

}  // namespace
}  // namespace reliability
#endif  // _WIN32

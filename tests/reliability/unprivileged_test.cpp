// Files and directories that the user running a program may not read or
// write, as a BBS run under a user of its own meets them: the mode bits
// refuse them (EACCES). The suite runs as root, whom the mode bits do not
// stop, so each program runs as an unprivileged user (bbstest::Launch::uid) on a tree
// given to that user; a suite run as another user runs them as itself.
// Each case compares the exit code, the line on standard error, the
// display file or that nothing changed, and the check's word on it.

// Other users and mode bits: POSIX only.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "sample.h"

namespace reliability {
namespace {

namespace fs = bbstest::fs;

constexpr uid_t testUser = 65534;  // nobody; the ids need no passwd entry
constexpr gid_t testGroup = 65534;
constexpr gid_t secondGroup = 4300;  // a supplementary group of the test user's, for some cases

// The program run as the test user when the test runs as root.
bbstest::RunResult runAsUser(const std::string& program, const std::vector<std::string>& arguments,
                             bbstest::Launch options) {
  if (geteuid() == 0) {
    options.uid = testUser;
    options.gid = testGroup;
  }
  return bbstest::runProgram(program, arguments, options);
}

// Gives the tree to the test user, so that only the mode bits that a case
// takes away refuse anything; "" when the user can then reach it, else why
// not (a temporary directory under one the user may not
// enter).
std::string giveAway(const path& root) {
  if (geteuid() != 0) return "";
  if (lchown(root.c_str(), testUser, testGroup) != 0) return "cannot give the tree away";
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (lchown(e.path().c_str(), testUser, testGroup) != 0) return "cannot give the tree away";
  }
  bbstest::RunOptions in{.workingDirectory = root};
  if (runAsUser(bbstest::findProgram("test"), {"-w", root.string()}, in).exitCode != 0) {
    return "user " + std::to_string(testUser) + " cannot reach " + root.string();
  }
  return "";
}

enum class Outcome {
  nothingChanged,
  display,            // the display file of a complete run
  displayWithoutOne,  // the same with area 1 at 0 files
};

struct Refused {
  const char* name;
  bool quorvel;
  const char* target;  // under the tree
  fs::perms mode;
  int exitCode;
  // The run's last line on standard error, the tree shown as ROOT ("" for
  // none); the check gives the same cause.
  const char* errors;
  Outcome outcome;
  const char* lowered = nullptr;  // an entry renamed in small letters first
  bool othersFile = false;        // the target is left to root, not given away
  bool othersGroup = false;       // the target's group is left to root's
  bool secondGroup = false;       // the target's group is the user's second one
};

void PrintTo(const Refused& c, std::ostream* os) {
  *os << c.name;
}

constexpr fs::perms none = fs::perms::none;
constexpr fs::perms writeOnly = fs::perms::owner_write;
constexpr fs::perms readOnlyDirectory = fs::perms::owner_read | fs::perms::owner_exec;
constexpr fs::perms unlistedDirectory = fs::perms::owner_write | fs::perms::owner_exec;

const Refused refused[] = {
    {"UnreadableList", true, "BBS/LISTS/ONE.LST", none, 0,
     "quorvel: warning: area 1: list C:\\BBS\\LISTS\\ONE.LST (ROOT/BBS/LISTS/ONE.LST): access "
     "denied: the file may not be read or written; the area is shown with 0 files",
     Outcome::displayWithoutOne},
    {"WriteOnlyList", true, "BBS/LISTS/ONE.LST", writeOnly, 0,
     "quorvel: warning: area 1: list C:\\BBS\\LISTS\\ONE.LST (ROOT/BBS/LISTS/ONE.LST): access "
     "denied: the file may not be read; the area is shown with 0 files",
     Outcome::displayWithoutOne},
    // The names are found as written: a directory that may not be listed
    // hides nothing.
    {"UnlistedListDirectory", true, "BBS/LISTS", unlistedDirectory, 0, "", Outcome::display},
    // The names the program writes in small letters are found in capitals
    // without a listing.
    {"UnlistedMworkDirectory", true, "BBS/MWORK", unlistedDirectory, 0, "", Outcome::display},
    // A directory that may not be listed hides a name that needs a listing.
    {"UnlistedHomeDirectory", true, "BBS", unlistedDirectory, 3,
     "quorvel: C:\\BBS\\MWORK\\MCONF.DAT: path not found: directory ROOT/BBS cannot be read "
     "(run-time error 003)",
     Outcome::nothingChanged, "BBS/MWORK"},
    {"UnreadableDropFile", true, "BBS/VARNIK.SYS", none, 9,
     "quorvel: C:\\BBS\\VARNIK.SYS (ROOT/BBS/VARNIK.SYS): access denied: the file may not be "
     "read or written (exit code 9)",
     Outcome::nothingChanged},
    {"UnreadableAreaFile", true, "BBS/MWORK/FAREA.DAT", none, 5,
     "quorvel: C:\\BBS\\MWORK\\FAREA.DAT (ROOT/BBS/MWORK/FAREA.DAT): access denied: the file may "
     "not be read or written (run-time error 005)",
     Outcome::nothingChanged},
    {"ClosedMworkDirectory", true, "BBS/MWORK", none, 5,
     "quorvel: C:\\BBS\\MWORK\\MCONF.DAT (ROOT/BBS/MWORK/MCONF.DAT): access denied: the "
     "directory ROOT/BBS/MWORK may not be read or written (run-time error 005)",
     Outcome::nothingChanged},
    {"ClosedDisplayDirectory", true, "BBS/DISPLAY", none, 5,
     "quorvel: C:\\BBS\\DISPLAY\\DIRSALL.BBS (ROOT/BBS/DISPLAY/DIRSALL.BBS): access denied: the "
     "directory ROOT/BBS/DISPLAY may not be read or written (run-time error 005)",
     Outcome::nothingChanged},
    // No temporary file can be made beside it: written in place.
    {"ReadOnlyDisplayDirectory", true, "BBS/DISPLAY", readOnlyDirectory, 0,
     "quorvel: C:\\BBS\\DISPLAY\\DIRSALL.BBS: written in place, not replaced whole: its "
     "directory takes no new file from this user",
     Outcome::display},
    {"UnlistedDisplayDirectory", true, "BBS/DISPLAY", unlistedDirectory, 0, "", Outcome::display},
    // Another user's file that this one may read but not write.
    {"AnotherUsersDisplayFile", true, "BBS/DISPLAY/DIRSALL.BBS",
     fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
         fs::perms::others_read,
     5,
     "quorvel: C:\\BBS\\DISPLAY\\DIRSALL.BBS (ROOT/BBS/DISPLAY/DIRSALL.BBS): access denied: the "
     "file may not be written (run-time error 005)",
     Outcome::nothingChanged, nullptr, true},
    // A display file of the user's in a group the user is not in: a new
    // file could not have that group, so the file is written in place.
    {"DisplayFileOfAnotherGroup", true, "BBS/DISPLAY/DIRSALL.BBS",
     fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
         fs::perms::group_write | fs::perms::others_read,
     0,
     "quorvel: C:\\BBS\\DISPLAY\\DIRSALL.BBS: written in place, not replaced whole: a new file "
     "could not keep its owner, group and mode",
     Outcome::display, nullptr, false, true},
    // The user's display file in the user's second group: the new file
    // takes that group, and replaces the old one whole.
    {"DisplayFileInASecondGroup", true, "BBS/DISPLAY/DIRSALL.BBS",
     fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
         fs::perms::group_write | fs::perms::others_read,
     0, "", Outcome::display, nullptr, false, false, true},
    {"WriteOnlyLog", false, "FAX/FAX.LOG", writeOnly, 5,
     "pellucid: C:\\FAX\\FAX.LOG (ROOT/FAX/FAX.LOG): access denied: the file may not be read "
     "(run-time error 005)",
     Outcome::nothingChanged},
    // The next number is found by reading the directory.
    {"ClosedNetmailDirectory", false, "NETMAIL", none, 5,
     "pellucid: C:\\NETMAIL\\ (ROOT/NETMAIL): access denied: the directory may not be read "
     "(run-time error 005)",
     Outcome::nothingChanged},
    {"UnlistedNetmailDirectory", false, "NETMAIL", unlistedDirectory, 5,
     "pellucid: C:\\NETMAIL\\ (ROOT/NETMAIL): access denied: the directory may not be read "
     "(run-time error 005)",
     Outcome::nothingChanged},
    {"ReadOnlyNetmailDirectory", false, "NETMAIL", readOnlyDirectory, 5,
     "pellucid: C:\\NETMAIL\\3.MSG (ROOT/NETMAIL/3.MSG): access denied: the directory "
     "ROOT/NETMAIL may not be written (run-time error 005)",
     Outcome::nothingChanged},
};

// The last line of a text of lines ending in LF.
std::string lastLine(const std::string& text) {
  if (text.empty()) return "";
  std::size_t start = text.rfind('\n', text.size() - 2);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     text.size() - (start == std::string::npos ? 0 : start + 1) - 1);
}

class Unprivileged : public ::testing::TestWithParam<Refused> {};

TEST_P(Unprivileged, RunAndCheckSayWhatRefusedThem) {
  SKIP_UNDER_WINE(bbstest::wineCannot::otherUsers);
  const Refused& c = GetParam();
  QuorvelTree q;
  PellucidTree p;
  const path& root = c.quorvel ? q.dir.path : p.dir.path;
  std::string why = giveAway(root);
  if (!why.empty()) GTEST_SKIP() << why;
  const gid_t targetGroup = c.secondGroup ? secondGroup : 0;
  // The target as giveAway left it: the user's, in the user's first group.
  const bool asGiven = !c.othersFile && !c.othersGroup && !c.secondGroup;
  if (!asGiven) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file another owner or group";
    ASSERT_EQ(lchown((root / c.target).c_str(), c.othersFile ? 0 : testUser, targetGroup), 0);
  }
  if (c.lowered != nullptr) {
    path entry = root / c.lowered;
    std::string name = entry.filename().string();
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    fs::rename(entry, entry.parent_path() / name);
  }
  Snapshot before = bbstest::snapshot(root);
  fs::permissions(root / c.target, c.mode);
  const std::string program = c.quorvel ? QUORVEL_EXE : PELLUCID_EXE;
  const std::string control = c.quorvel ? "QUORVEL.CTL" : "PELLUCID.CFG";
  bbstest::RunOptions options = c.quorvel ? q.options() : p.options();
  if (c.secondGroup) options.groups = {testGroup, secondGroup};

  bbstest::RunResult check = runAsUser(program, {"--check", control}, options);
  bbstest::RunResult r = runAsUser(program, {control}, options);
  if (asGiven) fs::permissions(root / c.target, fs::perms::owner_all);

  EXPECT_EQ(r.exitCode, c.exitCode) << r.output << r.errors;
  if (c.exitCode != 0 && c.exitCode != 9) EXPECT_REPORT(r, c.exitCode);
  std::string errors = bbstest::rootShown(r.errors, root);
  if (c.errors[0] == '\0') {
    EXPECT_EQ(errors, "");
  } else {
    EXPECT_EQ(lastLine(errors), c.errors);
  }
  if (!asGiven) {
    struct stat s;
    ASSERT_EQ(lstat((root / c.target).c_str(), &s), 0);
    EXPECT_EQ(s.st_gid, targetGroup) << "the file keeps its group";
    EXPECT_EQ(s.st_mode & 0777, static_cast<mode_t>(c.mode)) << "and its mode";
  }
  Snapshot after = bbstest::snapshot(root);
  switch (c.outcome) {
    case Outcome::nothingChanged:
      EXPECT_EQ(joined(changedFiles(before, after)), "(none)");
      break;
    case Outcome::display:
    case Outcome::displayWithoutOne:
      EXPECT_EQ(joined(changedFiles(before, after)), "BBS/DISPLAY/DIRSALL.BBS");
      EXPECT_BYTES(QuorvelTree::expectedDisplay(c.outcome == Outcome::display
                                                    ? QuorvelTree::Unreadable::none
                                                    : QuorvelTree::Unreadable::one),
                   bbstest::readFile(q.display()));
      break;
  }

  // The check ends as the run does, and names the same cause on a line of
  // its own marked "!" (a warning's or a stop's).
  EXPECT_EQ(check.exitCode, c.exitCode) << check.output;
  std::string cause = c.errors;
  std::size_t from = cause.find("access denied");
  if (from != std::string::npos) {
    std::size_t to = cause.find_first_of(";(", from);
    cause = cause.substr(from, to - from - (cause[to] == '(' ? 1 : 0));
    std::string shown = bbstest::rootShown(check.output, root);
    EXPECT_NE(shown.find(cause + " (5)"), std::string::npos) << cause << "\nin\n" << shown;
    EXPECT_NE(shown.find("\r\n!"), std::string::npos) << shown;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, Unprivileged, ::testing::ValuesIn(refused),
                         [](const ::testing::TestParamInfo<Refused>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace reliability
#endif

// Staged files of the DOS file layer: written under a temporary name beside
// their entry and put in place by one step; the same on every host.
#ifndef _WIN32
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "bbstest.h"
#include "rt/dosfile.h"
#include "rt/failure.h"
#include "rt/staging.h"
#include "rt/textfile.h"

namespace {

using bbstest::readFile;
using bbstest::TempDir;
using bbstest::writeFile;
namespace fs = std::filesystem;
using bbstest::entries;

bool isTemporary(const std::string& name, const std::string& tag) {
  return std::regex_match(name, std::regex(tag + "-[0-9a-f]{16}\\.tmp"));
}

// Writes text into a file through its staged name.
void writeStaged(const std::string& dosName, const std::string& text) {
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, dosName);
  rt::create(f);
  rt::writeString(f, text);
  rt::close(f);
}

std::string hostName(const fs::path& p) {
  return p.string();
}

TEST(Staging, ReplaceIsInvisibleUntilPublished) {
  TempDir dir;
  writeFile(dir / "DIRSALL.BBS", "old");
  std::string name = hostName(dir / "DIRSALL.BBS");
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  writeStaged(name, "new text");
  // Written, closed, not yet published: the entry is as it was, and the
  // temporary file lies beside it.
  EXPECT_EQ(readFile(dir / "DIRSALL.BBS"), "old");
  std::vector<std::string> names = entries(dir.path);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(isTemporary(names[1], "test")) << names[1];
  EXPECT_EQ(rt::dosPublishStage(stage), 0);
  EXPECT_EQ(readFile(dir / "DIRSALL.BBS"), "new text");
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"DIRSALL.BBS"});
}

// A staged file created again is cut as any file is: only the new text is
// published (the file just made, still empty, is not cut at all).
TEST(Staging, CreatedAgainHoldsOnlyTheNewText) {
  TempDir dir;
  std::string name = hostName(dir / "DIRSALL.BBS");
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  writeStaged(name, "the first, longer text");
  writeStaged(name, "second");
  EXPECT_EQ(rt::dosPublishStage(stage), 0);
  EXPECT_EQ(readFile(dir / "DIRSALL.BBS"), "second");
}

// The entry keeps the spelling it has; a DOS name in another case finds it.
TEST(Staging, ReplaceKeepsTheSpelling) {
  TempDir dir;
  writeFile(dir / "dirsall.bbs", "old");
  std::string name = hostName(dir / "DIRSALL.BBS");
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  writeStaged(name, "new");
  EXPECT_EQ(rt::dosPublishStage(stage), 0);
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"dirsall.bbs"});
  EXPECT_EQ(readFile(dir / "dirsall.bbs"), "new");
}

TEST(Staging, ReadOnlyEntryFailsBeforeAnythingIsMade) {
  TempDir dir;
  writeFile(dir / "DIRSALL.BBS", "old");
  fs::permissions(dir / "DIRSALL.BBS",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  std::string name = hostName(dir / "DIRSALL.BBS");
  int stage = -1;
  EXPECT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 5);
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"DIRSALL.BBS"});
  fs::permissions(dir / "DIRSALL.BBS", fs::perms::owner_write, fs::perm_options::add);
}

// The dry run's answer is the open's, and makes nothing.
TEST(Staging, CheckSaysWhatTheOpenWouldAndMakesNothing) {
  TempDir dir;
  writeFile(dir / "DIRSALL.BBS", "old");
  std::string name = hostName(dir / "DIRSALL.BBS");
  EXPECT_EQ(rt::dosCheckStage(name.c_str(), rt::StageMode::replace), 0);
  std::string missing = hostName(dir / "NOSUCH" / "DIRSALL.BBS");
  EXPECT_EQ(rt::dosCheckStage(missing.c_str(), rt::StageMode::replace), 3);
  fs::permissions(dir / "DIRSALL.BBS",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(rt::dosCheckStage(name.c_str(), rt::StageMode::replace), 5);
  int stage = -1;
  EXPECT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 5);
  fs::permissions(dir / "DIRSALL.BBS", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"DIRSALL.BBS"});
}

TEST(Staging, DiscardLeavesTheEntryAndNoTemporary) {
  TempDir dir;
  writeFile(dir / "DIRSALL.BBS", "old");
  std::string name = hostName(dir / "DIRSALL.BBS");
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  writeStaged(name, "new");
  rt::dosDiscardStage(stage);
  EXPECT_EQ(readFile(dir / "DIRSALL.BBS"), "old");
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"DIRSALL.BBS"});
}

// An exclusive stage never replaces: a name that appeared meanwhile sends
// it on to the next one the program gives.
struct Names {
  std::string dir;
  int number = 1;
  int asked = 0;
};

bool nextName(void* context, char (&name)[80], std::uint16_t& code) {
  auto* names = static_cast<Names*>(context);
  ++names->asked;
  if (++names->number > 3) {
    code = 215;
    return false;
  }
  std::string next = names->dir + "/" + std::to_string(names->number) + ".MSG";
  if (next.size() >= sizeof name) {
    code = 201;
    return false;
  }
  std::copy(next.begin(), next.end(), name);
  name[next.size()] = '\0';
  return true;
}

TEST(Staging, ExclusiveTakesTheNextNameWhenOneAppeared) {
  TempDir dir;
  Names names{dir.path.string()};
  std::string first = names.dir + "/1.MSG";
  if (first.size() > 79) GTEST_SKIP() << "temporary directory name too long for a DOS name";
  int stage = -1;
  ASSERT_EQ(
      rt::dosOpenStage(first.c_str(), rt::StageMode::exclusive, "test", stage, nextName, &names),
      0);
  writeStaged(first, "message");
  EXPECT_FALSE(fs::exists(dir / "1.MSG")) << "no message before it is whole";
  writeFile(dir / "1.msg", "another program's");  // meanwhile, in another case
  EXPECT_EQ(rt::dosPublishStage(stage), 0);
  EXPECT_EQ(names.asked, 1);
  EXPECT_EQ(readFile(dir / "1.msg"), "another program's");
  EXPECT_EQ(readFile(dir / "2.MSG"), "message");
  EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"1.msg", "2.MSG"}));
}

TEST(Staging, ExclusiveWithoutAFreeNameRemovesItsTemporary) {
  TempDir dir;
  Names names{dir.path.string()};
  std::string first = names.dir + "/1.MSG";
  if (first.size() > 79) GTEST_SKIP() << "temporary directory name too long for a DOS name";
  for (const char* n : {"1.MSG", "2.MSG", "3.MSG"}) writeFile(dir / n, n);
  int stage = -1;
  ASSERT_EQ(
      rt::dosOpenStage(first.c_str(), rt::StageMode::exclusive, "test", stage, nextName, &names),
      0);
  writeStaged(first, "message");
  EXPECT_EQ(rt::dosPublishStage(stage), 215);
  EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"1.MSG", "2.MSG", "3.MSG"}));
  EXPECT_EQ(readFile(dir / "1.MSG"), "1.MSG");
}

// The checked forms keep the stage in the file: publishing gives the file
// the name it went under, and a failure's report names the last one tried.
bool nextNumber(Names& names, char (&name)[80], std::uint16_t& code) {
  return nextName(&names, name, code);
}

TEST(Staging, CheckedFormsKeepTheStageAndTheNameInTheFile) {
  TempDir dir;
  Names names{dir.path.string()};
  std::string first = names.dir + "/1.MSG";
  if (first.size() > 79) GTEST_SKIP() << "temporary directory name too long for a DOS name";
  rt::TextFile f;
  rt::assign(f, first);
  rt::openStage<nextNumber>(f, rt::StageMode::exclusive, "test", names);
  EXPECT_NE(f.stage, -1);
  rt::create(f);
  rt::keepStage(f);
  rt::writeString(f, "message");
  rt::close(f);
  writeFile(dir / "1.msg", "another program's");
  rt::publishStage(f);
  EXPECT_EQ(f.stage, -1);
  EXPECT_EQ(std::string(f.name), names.dir + "/2.MSG");
  EXPECT_EQ(readFile(dir / "2.MSG"), "message");

  // Every name taken: 215, and the line on standard error names 3.MSG.
  writeFile(dir / "3.MSG", "third");
  names.number = 1;
  EXPECT_EXIT(
      {
        rt::assign(f, first);
        rt::openStage<nextNumber>(f, rt::StageMode::exclusive, "test", names);
        rt::create(f);
        rt::close(f);
        rt::publishStage(f);
      },
      ::testing::ExitedWithCode(215), "3\\.MSG");
  EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"1.msg", "2.MSG", "3.MSG"}));
}

// Without a next name, a name taken meanwhile ends the publish with 80
// (file exists): the other program's file stays, and no temporary.
TEST(Staging, ExclusiveWithoutANextNameFailsWith80) {
  TempDir dir;
  std::string first = dir.path.string() + "/1.MSG";
  if (first.size() > 79) GTEST_SKIP() << "temporary directory name too long for a DOS name";
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(first.c_str(), rt::StageMode::exclusive, "test", stage), 0);
  writeStaged(first, "message");
  writeFile(dir / "1.msg", "another program's");
  EXPECT_EQ(rt::dosPublishStage(stage), 80);
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"1.msg"});
  EXPECT_EQ(readFile(dir / "1.msg"), "another program's");

  // A next-name callback that gives up without a code: 80 all the same.
  const rt::NextStageName givesUp = [](void*, char(&)[80], std::uint16_t&) { return false; };
  ASSERT_EQ(rt::dosOpenStage(first.c_str(), rt::StageMode::exclusive, "test", stage, givesUp), 0);
  writeStaged(first, "message");
  EXPECT_EQ(rt::dosPublishStage(stage), 80);
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"1.msg"});
}

#ifndef _WIN32
// A directory so deep that the temporary's name (tag, 16 digits, ".tmp")
// would not fit in a host path, though the entry's does: 3, nothing made.
TEST(Staging, TemporaryNameTooLongIs3) {
  TempDir dir;
  fs::path deep = dir.path;
  while (deep.string().size() < 4096 - 20 - 200) deep /= std::string(200, 'd');
  deep /= std::string(4096 - 20 - deep.string().size() - 1, 'e');
  fs::create_directories(deep);
  bbstest::setEnvironment("DOS_DRIVE_Q", deep.string());
  int stage = -1;
  EXPECT_EQ(rt::dosOpenStage("Q:\\1.MSG", rt::StageMode::replace, "test", stage), 3);
  bbstest::unsetEnvironment("DOS_DRIVE_Q");
  EXPECT_TRUE(fs::is_empty(deep));
}
#endif

// Two stages at most are open at once: a third open fails with 4 and makes
// nothing. A stage that is not open cannot be published (103), and a name
// being staged is taken for an exclusive create (80).
TEST(Staging, TwoSlotsAndTheStagedNames) {
  TempDir dir;
  std::string a = dir.path.string() + "/A.TXT", b = dir.path.string() + "/B.TXT",
              c = dir.path.string() + "/C.TXT";
  if (c.size() > 79) GTEST_SKIP() << "temporary directory name too long for a DOS name";
  int first = -1, second = -1, third = -1;
  ASSERT_EQ(rt::dosOpenStage(a.c_str(), rt::StageMode::replace, "test", first), 0);
  ASSERT_EQ(rt::dosOpenStage(b.c_str(), rt::StageMode::replace, "test", second), 0);
  third = first;  // a failed open leaves no other stage's number behind
  EXPECT_EQ(rt::dosOpenStage(c.c_str(), rt::StageMode::replace, "test", third), 4);
  EXPECT_EQ(third, -1);
  rt::HostFile file;
  EXPECT_EQ(rt::dosOpen(a.c_str(), rt::OpenMode::createExclusive, file), 80);
  rt::dosDiscardStage(first);
  rt::dosDiscardStage(second);
  EXPECT_EQ(rt::dosPublishStage(first), 103);
  EXPECT_EQ(rt::dosPublishStage(-1), 103);
  EXPECT_TRUE(fs::is_empty(dir.path));
}

// A published exclusive stage lets go of every handle it held: files
// opened afterwards (on POSIX under the numbers it had) stay open when a
// later stage closes.
TEST(Staging, HandlesOfAPublishedStageAreNotClosedAgain) {
  TempDir dir;
  std::string first = dir.path.string() + "/1.MSG", second = dir.path.string() + "/2.MSG";
  if (second.size() > 79) GTEST_SKIP() << "temporary directory name too long for a DOS name";
  writeFile(dir / "A.TXT", "a");
  writeFile(dir / "B.TXT", "b");
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(first.c_str(), rt::StageMode::exclusive, "test", stage), 0);
  writeStaged(first, "message");
  ASSERT_EQ(rt::dosPublishStage(stage), 0);
  rt::HostFile a, b;
  ASSERT_EQ(rt::dosOpen(hostName(dir / "A.TXT").c_str(), rt::OpenMode::readOnly, a), 0);
  ASSERT_EQ(rt::dosOpen(hostName(dir / "B.TXT").c_str(), rt::OpenMode::readOnly, b), 0);
  ASSERT_EQ(rt::dosOpenStage(second.c_str(), rt::StageMode::exclusive, "test", stage), 0);
  rt::dosDiscardStage(stage);
  for (rt::HostFile* file : {&a, &b}) {
    char c = 0;
    std::uint32_t got = 0;
    EXPECT_EQ(rt::dosRead(*file, &c, 1, got), 0);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(rt::dosClose(*file), 0);
  }
  EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"1.MSG", "A.TXT", "B.TXT"}));
}

#ifndef _WIN32
// The user interrupt is held back while a stage changes state, at every
// publish as at the first: the next-name callback runs inside the publish
// with SIGINT blocked, and the mask is as before once it returns.
bool interruptBlocked() {
  sigset_t now;
  sigprocmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, SIGINT) == 1;
}

struct HeldNames {
  Names names;
  std::vector<bool> blocked;
};

bool nextNameNoting(void* context, char (&name)[80], std::uint16_t& code) {
  auto* held = static_cast<HeldNames*>(context);
  held->blocked.push_back(interruptBlocked());
  return nextName(&held->names, name, code);
}

TEST(Staging, InterruptHeldAtEveryPublish) {
  TempDir dir;
  HeldNames held{{dir.path.string()}, {}};
  std::string first = held.names.dir + "/1.MSG";
  if (first.size() > 79) GTEST_SKIP() << "temporary directory name too long for a DOS name";
  ASSERT_FALSE(interruptBlocked());
  writeFile(dir / "1.MSG", "taken");
  for (int round = 0; round < 2; ++round) {
    held.names.number = 1;
    int stage = -1;
    ASSERT_EQ(rt::dosOpenStage(first.c_str(), rt::StageMode::exclusive, "test", stage,
                               nextNameNoting, &held),
              0);
    writeStaged(first, "message");
    EXPECT_EQ(rt::dosPublishStage(stage), 0);
    EXPECT_FALSE(interruptBlocked());
  }
  EXPECT_EQ(held.blocked, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"1.MSG", "2.MSG", "3.MSG"}));
}
#endif

// The temporary's name (tag, "-", 16 digits, ".tmp") fits in 80 bytes with
// its zero, or the stage fails with 3 and makes nothing.
TEST(Staging, TagOfTheLongestTemporaryName) {
  TempDir dir;
  std::string name = dir.path.string() + "/A.TXT";
  if (name.size() > 79) GTEST_SKIP() << "temporary directory name too long for a DOS name";
  std::string tooLong(59, 't'), longest(58, 't');
  int stage = -1;
  EXPECT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, tooLong.c_str(), stage), 3);
  EXPECT_TRUE(fs::is_empty(dir.path));
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, longest.c_str(), stage), 0);
  std::vector<std::string> names = entries(dir.path);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(isTemporary(names[0], longest)) << names[0];
  rt::dosDiscardStage(stage);
}

// Erasing a staged name removes its temporary and closes the stage; the
// entry stays as it was. A temporary that is gone already is 2.
TEST(Staging, EraseOfAStagedNameRemovesItsTemporary) {
  TempDir dir;
  writeFile(dir / "A.TXT", "old");
  std::string name = hostName(dir / "A.TXT");
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  writeStaged(name, "new");
  EXPECT_EQ(rt::dosErase(name.c_str()), 0);
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(readFile(dir / "A.TXT"), "old");
  EXPECT_EQ(rt::dosPublishStage(stage), 103);
#ifndef _WIN32
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  for (const std::string& entry : entries(dir.path)) {
    if (entry != "A.TXT") fs::remove(dir / entry);
  }
  EXPECT_EQ(rt::dosErase(name.c_str()), 2);
  EXPECT_EQ(rt::dosPublishStage(stage), 103);
  EXPECT_EQ(readFile(dir / "A.TXT"), "old");
#endif
}

// A device is written as it is: its stage publishes nothing, and its slot
// is free again afterwards.
TEST(Staging, DeviceStageFreesItsSlot) {
  TempDir dir;
  std::string why = bbstest::makeDeviceNode(dir / "NUL.DEV", "null");
  if (!why.empty()) GTEST_SKIP() << why;
  std::string device = dir.path.string() + "/NUL.DEV", a = dir.path.string() + "/A.TXT",
              b = dir.path.string() + "/B.TXT";
  if (device.size() > 79) GTEST_SKIP() << "temporary directory name too long for a DOS name";
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(device.c_str(), rt::StageMode::replace, "test", stage), 0);
  EXPECT_EQ(rt::dosPublishStage(stage), 0);
  int first = -1, second = -1;
  EXPECT_EQ(rt::dosOpenStage(a.c_str(), rt::StageMode::replace, "test", first), 0);
  EXPECT_EQ(rt::dosOpenStage(b.c_str(), rt::StageMode::replace, "test", second), 0);
  rt::dosDiscardStage(first);
  rt::dosDiscardStage(second);
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"NUL.DEV"});
}

// Leftovers of killed runs, with this tag and the temporary's form, go when
// a stage opens in their directory; nothing else does. On Windows a
// leftover must also be a minute old (a run lets go of its temporary just
// before it moves it).
TEST(Staging, LeftoversOfTheSameTagAreRemoved) {
  TempDir dir;
  std::vector<std::string> kept = {
      "DIRSALL.BBS",   "other-0123456789abcdef.tmp", "test-0123456789ABCDEF.tmp",
      "test-0123.tmp", "test-0123456789abcdef.tmpx", "xtest-0123456789abcdef.tmp"};
  for (const std::string& n : kept) writeFile(dir / n, "x");
  writeFile(dir / "test-0123456789abcdef.tmp", "leftover");
  auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& e : fs::directory_iterator(dir.path)) fs::last_write_time(e.path(), old);
  std::string name = hostName(dir / "DIRSALL.BBS");
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  rt::dosDiscardStage(stage);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(entries(dir.path), kept);
}

#ifndef _WIN32
// A temporary that a running program holds is no leftover.
TEST(Staging, AHeldTemporaryStays) {
  TempDir dir;
  writeFile(dir / "test-0123456789abcdef.tmp", "being written");
  int fd = ::open((dir / "test-0123456789abcdef.tmp").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  std::string name = hostName(dir / "DIRSALL.BBS");
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  rt::dosDiscardStage(stage);
  ::close(fd);
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"test-0123456789abcdef.tmp"});
}

// After a read of the directory (pellucid's search for the message
// number), a stage opened there takes the leftovers from that read; a
// directory changed since, or one with more temporaries than are
// remembered, is read again. Either way the same names go.
TEST(Staging, LeftoversAfterAReadOfTheDirectory) {
  struct Case {
    const char* what;
    int leftovers;
    bool held;          // one more temporary, held by a running program
    bool changedSince;  // one more leftover, made after the read
  };
  for (const Case& c : {Case{"two leftovers and a held one", 2, true, false},
                        Case{"more than are remembered", 20, false, false},
                        Case{"one made after the read", 1, false, true}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> kept = {"1.MSG", "other-0123456789abcdef.tmp", "test-0123.tmp",
                                     "test-0123456789ABCDEF.tmp"};
    for (const std::string& n : kept) writeFile(dir / n, "x");
    for (int i = 0; i < c.leftovers; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "test-%016x.tmp", static_cast<unsigned>(i + 1));
      writeFile(dir / name, "leftover");
    }
    int fd = -1;
    if (c.held) {
      writeFile(dir / "test-00000000000000ff.tmp", "being written");
      fd = ::open((dir / "test-00000000000000ff.tmp").c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(flock(fd, LOCK_EX), 0);
      kept.push_back("test-00000000000000ff.tmp");
    }
    std::string directory = hostName(dir.path) + "/";
    auto any = [](void*, const char*) { return true; };
    ASSERT_EQ(rt::dosListDirectory(directory.c_str(), any, nullptr), 0);
    if (c.changedSince) {
      writeFile(dir / "test-00000000000000fe.tmp", "leftover");
      // A time the read cannot have seen, however coarse the clock.
      fs::last_write_time(dir.path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    std::string name = hostName(dir / "2.MSG");
    if (name.size() > 79) GTEST_SKIP() << "temporary directory name too long for a DOS name";
    int stage = -1;
    ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::exclusive, "test", stage), 0);
    rt::dosDiscardStage(stage);
    if (fd >= 0) ::close(fd);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries(dir.path), kept);
  }
}

// The replaced file's mode bits stay; a symbolic link keeps pointing where
// it did, and its target is replaced; a device is written in place.
TEST(Staging, ModeBitsSymbolicLinksAndDevices) {
  TempDir dir;
  writeFile(dir / "real" / "DIRSALL.BBS", "old");
  ::chmod((dir / "real" / "DIRSALL.BBS").c_str(), 0640);
  fs::create_directories(dir / "display");
  fs::create_symlink("../real/DIRSALL.BBS", dir / "display" / "DIRSALL.BBS");
  std::string name = hostName(dir / "display" / "DIRSALL.BBS");
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  writeStaged(name, "new");
  ASSERT_EQ(rt::dosPublishStage(stage), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "display" / "DIRSALL.BBS"));
  EXPECT_EQ(readFile(dir / "real" / "DIRSALL.BBS"), "new");
  struct stat s;
  ASSERT_EQ(::stat((dir / "real" / "DIRSALL.BBS").c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(dir / "real"), std::vector<std::string>{"DIRSALL.BBS"});

  // A link to a null device: written through, and the device stays a
  // device. The node is the test's own, so that a fault that renames over
  // the link's target cannot replace the machine's /dev/null.
  std::string why = bbstest::makeDeviceNode(dir / "null", "null");
  if (!why.empty()) GTEST_SKIP() << why;
  fs::create_symlink(dir / "null", dir / "NULL.BBS");
  std::string device = hostName(dir / "NULL.BBS");
  ASSERT_EQ(rt::dosOpenStage(device.c_str(), rt::StageMode::replace, "test", stage), 0);
  writeStaged(device, "gone");
  ASSERT_EQ(rt::dosPublishStage(stage), 0);
  ASSERT_EQ(::stat((dir / "null").c_str(), &s), 0);
  EXPECT_TRUE(S_ISCHR(s.st_mode));
  EXPECT_TRUE(fs::is_symlink(dir / "NULL.BBS"));
}

// Hard links: the replaced name gets the new file, the other names keep
// the old one (the rename puts a new file in place; it does not write into
// the old one).
// A rename would leave the other links with the old text: the file is
// written in place, and every name of it shows the new one.
TEST(Staging, HardLinksSeeTheNewFile) {
  TempDir dir;
  writeFile(dir / "DIRSALL.BBS", "old text");
  fs::create_hard_link(dir / "DIRSALL.BBS", dir / "OTHER.BBS");
  std::string name = hostName(dir / "DIRSALL.BBS");
  rt::InPlace predicted = rt::InPlace::no;
  EXPECT_EQ(rt::dosCheckStage(name.c_str(), rt::StageMode::replace, &predicted), 0);
  EXPECT_EQ(predicted, rt::InPlace::otherLinks);
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  EXPECT_EQ(rt::dosStageInPlace(stage), rt::InPlace::otherLinks);
  writeStaged(name, "new");
  ASSERT_EQ(rt::dosPublishStage(stage), 0);
  EXPECT_EQ(readFile(dir / "DIRSALL.BBS"), "new");
  EXPECT_EQ(readFile(dir / "OTHER.BBS"), "new");
  EXPECT_EQ(fs::hard_link_count(dir / "DIRSALL.BBS"), 2u);
  EXPECT_EQ(entries(dir.path).size(), 2u) << "no temporary file";
}

// A relative link in the current directory, to a name shorter than its
// own: written through to that name, from the current directory.
TEST(Staging, RelativeLinkInTheCurrentDirectory) {
  TempDir dir;
  fs::path saved = fs::current_path();
  fs::current_path(dir.path);
  writeFile(dir / "R.BBS", "old");
  fs::create_symlink("R.BBS", dir / "DIRSALL.BBS");
  int stage = -1;
  EXPECT_EQ(rt::dosOpenStage("DIRSALL.BBS", rt::StageMode::replace, "test", stage), 0);
  writeStaged("DIRSALL.BBS", "new");
  EXPECT_EQ(rt::dosPublishStage(stage), 0);
  fs::current_path(saved);
  EXPECT_TRUE(fs::is_symlink(dir / "DIRSALL.BBS"));
  EXPECT_EQ(readFile(dir / "R.BBS"), "new");
  EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"DIRSALL.BBS", "R.BBS"}));
}
#endif

}  // namespace

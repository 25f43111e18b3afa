// Faults of the host and of the BBS's files: a full disk, too many open
// files, read-only files, directories where files belong, unreadable lists,
// truncated records and device errors. Each run must end with the report
// and exit code the fault calls for, and leave every file it should not
// touch as it was.

// The fault library and the limits are POSIX only.
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>

#include "sample.h"
#include "smallfilesystem.h"

namespace reliability {
namespace {

namespace fs = bbstest::fs;
using bbstest::SmallFileSystem;

// The checks of a quorvel run that ends early: the report and, when it
// stops before creating the display file, not one file changed.
void expectQuorvelStops(const QuorvelTree& tree, const Snapshot& before,
                        const bbstest::RunResult& r, int code, bool displayCreated) {
  EXPECT_REPORT(r, code);
  std::set<std::string> allowed;
  if (displayCreated) allowed.insert("BBS/DISPLAY/DIRSALL.BBS");
  std::set<std::string> changed = changedFiles(before, bbstest::snapshot(tree.dir.path));
  for (const std::string& name : changed) {
    EXPECT_TRUE(allowed.count(name) != 0) << "changed: " << name;
  }
  if (displayCreated) {
    EXPECT_NE(bbstest::readFile(tree.display()), QuorvelTree::expectedDisplay());
  }
}

// 150 areas seen by the caller: a display file of some 13,000 bytes.
void manyAreas(const QuorvelTree& tree) {
  std::string areas;
  for (int i = 0; i < 150; ++i) areas += areaRecord(0, 0, "Area", "");
  bbstest::writeFile(tree.mwork("FAREA.DAT"), areas);
  std::string users(2 * 10 + 150 * 2, '\0');
  bbstest::writeFile(tree.mwork("USERS.SUP"), users);
}

TEST(FullDisk, DisplayFileOnAFullFileSystem) {
  QuorvelTree tree;
  manyAreas(tree);
  SmallFileSystem small(tree.bbs() / "DISPLAY", "size=8k");
  if (!small.mounted()) GTEST_SKIP() << small.why;
  Snapshot before = bbstest::snapshot(tree.dir.path);
  bbstest::RunResult r = runQuorvel(tree);
  expectQuorvelStops(tree, before, r, 101, true);
  // Everything up to the full disk is there, in whole buffers.
  std::string display = bbstest::readFile(tree.display());
  EXPECT_EQ(display.size(), 8192u);
  EXPECT_EQ(display.substr(0, 5 + displaylayout::header.size()), "HELLO" + displaylayout::header);
}

TEST(FullDisk, DisplayFileIsDevFull) {
  SKIP_UNDER_WINE(bbstest::wineCannot::posixDevice);
  QuorvelTree tree;
  // A full device of the test's own, outside the tree, so that a fault that
  // replaces the link's target cannot reach the machine's /dev/full.
  bbstest::TempDir devices;
  std::string why = bbstest::makeDeviceNode(devices / "full", "full");
  if (!why.empty()) GTEST_SKIP() << why;
  Snapshot before = bbstest::snapshot(tree.dir.path);
  fs::remove(tree.display());
  fs::create_symlink(devices / "full", tree.display());
  bbstest::RunResult r = runQuorvel(tree);
  // Nothing else may change; the link itself is taken out of the comparison.
  fs::remove(tree.display());
  bbstest::writeFile(tree.display(), "OLD DISPLAY FILE\r\n");
  expectQuorvelStops(tree, before, r, 101, false);
}

TEST(FullDisk, DisplayFileBeyondTheFileSizeLimit) {
  SKIP_UNDER_WINE(bbstest::wineCannot::fileSizeLimit);
  QuorvelTree tree;
  Snapshot before = bbstest::snapshot(tree.dir.path);
  bbstest::RunResult r = runQuorvel(tree, {.fsize = 200});
  expectQuorvelStops(tree, before, r, 101, true);
  EXPECT_EQ(bbstest::readFile(tree.display()).size(), 200u);
}

// The new message keeps what reached it; the earlier messages stay as they were.
void expectPellucidStops(const PellucidTree& tree, const Snapshot& before,
                         const bbstest::RunResult& r, int code, bool messageCreated) {
  EXPECT_REPORT(r, code);
  std::set<std::string> changed = changedFiles(before, bbstest::snapshot(tree.dir.path));
  std::set<std::string> expected;
  if (messageCreated) expected.insert("NETMAIL/3.MSG");
  EXPECT_EQ(joined(changed), joined(expected));
}

TEST(FullDisk, MessageOnAFullFileSystem) {
  PellucidTree tree;
  SmallFileSystem small(tree.netmail(), "size=8k");
  if (!small.mounted()) GTEST_SKIP() << small.why;
  // Two earlier messages of a page each fill it.
  for (const char* name : {"1.MSG", "2.MSG"}) {
    bbstest::writeFile(tree.netmail() / name, std::string(4096, 'M'));
  }
  Snapshot before = bbstest::snapshot(tree.dir.path);
  bbstest::RunResult r = runPellucid(tree);
  // The header did not fit: no message, and no temporary file left.
  expectPellucidStops(tree, before, r, 101, false);
  EXPECT_FALSE(fs::exists(tree.netmail() / "3.MSG"));
}

TEST(FullDisk, MessageTextBeyondTheFileSizeLimit) {
  SKIP_UNDER_WINE(bbstest::wineCannot::fileSizeLimit);
  PellucidTree tree;
  Snapshot before = bbstest::snapshot(tree.dir.path);
  bbstest::RunResult r = runPellucid(tree, {.fsize = 200});
  expectPellucidStops(tree, before, r, 101, true);
  // The header whole, and the first 10 characters of the text.
  std::string message = bbstest::readFile(tree.netmail() / "3.MSG");
  ASSERT_EQ(message.size(), 200u);
  EXPECT_EQ(message.substr(0, 17), "Pellucidator v1.0");
  EXPECT_EQ(message.substr(190), PellucidTree::expectedText().substr(0, 10));
}

// With fewer descriptors than a step needs, its open fails with 4. The
// three standard streams and the control file take descriptors 0 to 3;
// then the home directory's file, the display file, the area file and a
// list in turn find none left.
TEST(OpenFiles, QuorvelOutOfDescriptors) {
  SKIP_UNDER_WINE(bbstest::wineCannot::descriptorLimit);
  struct Case {
    int nofile;
    bool displayCreated;  // the display file takes the last descriptor
    const char* at;       // the report's location
  };
  for (Case c : {Case{4, false, "0012:0021"}, Case{5, true, "0010:002A"},
                 Case{6, true, "0015:00EA"}, Case{7, true, "0015:005D"}}) {
    SCOPED_TRACE(c.nofile);
    QuorvelTree tree;
    Snapshot before = bbstest::snapshot(tree.dir.path);
    bbstest::RunResult r = runQuorvel(tree, {.nofile = c.nofile});
    expectQuorvelStops(tree, before, r, 4, c.displayCreated);
    EXPECT_NE(r.output.find(std::string("Runtime error 004 at ") + c.at + ".\r\n"),
              std::string::npos)
        << r.output;
  }
}

TEST(OpenFiles, PellucidOutOfDescriptors) {
  SKIP_UNDER_WINE(bbstest::wineCannot::descriptorLimit);
  // The log takes descriptor 3; the netmail directory finds none left.
  PellucidTree tree;
  Snapshot before = bbstest::snapshot(tree.dir.path);
  bbstest::RunResult r = runPellucid(tree, {.nofile = 4});
  expectPellucidStops(tree, before, r, 4, false);
}

// A check goes on past a list whose reading ends in a run-time error. The
// handle that the failing step had opened must not stay open, or under a
// descriptor limit that a real run lives with, the later lists would fail
// with 4 instead of telling their own problem.
TEST(OpenFiles, CheckPastManyFailingLists) {
  SKIP_UNDER_WINE(bbstest::wineCannot::descriptorLimit);
  constexpr int lists = 40;
  QuorvelTree tree;
  std::string areas;
  for (int i = 1; i <= lists; ++i) {
    std::string name = "BAD" + std::to_string(i) + ".LST";
    areas += areaRecord(0, 0, "Area " + std::to_string(i), "C:\\BBS\\LISTS\\" + name);
    bbstest::writeFile(tree.list(name.c_str()), "BAD.ZIP       many  03-12-95\r\n");
  }
  bbstest::writeFile(tree.mwork("FAREA.DAT"), areas);
  // The caller's record: 10 bytes a conference and 2 an area, no flag set.
  bbstest::writeFile(tree.mwork("USERS.SUP"), std::string(10 * 2 + 2 * lists, '\0'));
  Snapshot before = bbstest::snapshot(tree.dir.path);
  // A real run of the sample needs 8 (FailurePoints.FewestDescriptors).
  bbstest::RunResult r =
      run(QUORVEL_EXE, {"--check", "QUORVEL.CTL"}, tree.options(), {.nofile = 9});
  EXPECT_EQ(r.exitCode, 106) << r.output << r.errors;
  for (int i = 1; i <= lists; ++i) {
    std::string name = "BAD" + std::to_string(i) + ".LST";
    std::string line = "!   list: C:\\BBS\\LISTS\\" + name + " (" +
                       tree.list(name.c_str()).string() +
                       "): bad numeric format: a number that cannot be read (106); a real run " +
                       (i == 1 ? "ends" : "would end") + " here with Runtime error 106";
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
  }
  EXPECT_EQ(r.output.find("(4)"), std::string::npos) << r.output;
  EXPECT_EQ(changedFiles(before, bbstest::snapshot(tree.dir.path)), std::set<std::string>{});
}

void readOnly(const path& file) {
  fs::permissions(file, fs::perms::owner_read);
}

// The record files are opened for reading and writing: read-only ones stop
// the run with 5 before the display file is made. Files only read may be
// read-only.
TEST(ReadOnly, QuorvelDataFiles) {
  const char* stopping[] = {"BBS/SYSDAT2.DAT", "BBS/MWORK/MCONF.DAT", "BBS/MWORK/FAREA.DAT",
                            "BBS/MWORK/USERS.SUP", "BBS/DISPLAY/DIRSALL.BBS"};
  for (const char* name : stopping) {
    SCOPED_TRACE(name);
    QuorvelTree tree;
    readOnly(tree.dir / name);
    Snapshot before = bbstest::snapshot(tree.dir.path);
    expectQuorvelStops(tree, before, runQuorvel(tree), 5, false);
  }
  QuorvelTree tree;
  for (const char* name :
       {"QUORVEL.CTL", "BBS/VARNIK.SYS", "BBS/LISTS/ONE.LST", "BBS/LISTS/TWO.LST"}) {
    readOnly(tree.dir / name);
  }
  bbstest::RunResult r = runQuorvel(tree);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(QuorvelTree::expectedDisplay(), bbstest::readFile(tree.display()));
}

TEST(ReadOnly, PellucidFiles) {
  PellucidTree tree;
  for (const char* name : {"PELLUCID.CFG", "FAX/FAX.LOG", "NETMAIL/1.MSG", "NETMAIL/2.MSG"}) {
    readOnly(tree.dir / name);
  }
  Snapshot before = bbstest::snapshot(tree.dir.path);
  bbstest::RunResult r = runPellucid(tree);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(joined(changedFiles(before, bbstest::snapshot(tree.dir.path))), "NETMAIL/3.MSG");
  EXPECT_EQ(bbstest::readFile(tree.netmail() / "3.MSG").substr(190), PellucidTree::expectedText());
}

void replaceWithDirectory(const path& file) {
  fs::remove(file);
  fs::create_directories(file / "INSIDE");
}

TEST(DirectoryForFile, Quorvel) {
  struct Case {
    const char* name;
    int code;  // 9: the drop-file message
    bool displayCreated;
  };
  const Case cases[] = {
      {"QUORVEL.CTL", 5, false},
      {"BBS/SYSDAT2.DAT", 5, false},
      {"BBS/MWORK/MCONF.DAT", 5, false},
      {"BBS/MWORK/FAREA.DAT", 5, false},
      {"BBS/MWORK/USERS.SUP", 5, false},
      {"BBS/VARNIK.SYS", 9, false},
      {"BBS/DISPLAY/DIRSALL.BBS", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuorvelTree tree;
    replaceWithDirectory(tree.dir / c.name);
    Snapshot before = bbstest::snapshot(tree.dir.path);
    bbstest::RunResult r = runQuorvel(tree);
    if (c.code == 9) {
      EXPECT_EQ(r.exitCode, 9);
      EXPECT_NE(r.output.find("ERROR:  VARNIK.SYS was not found.\r\n"), std::string::npos)
          << r.output;
      EXPECT_EQ(joined(changedFiles(before, bbstest::snapshot(tree.dir.path))), "(none)");
    } else {
      expectQuorvelStops(tree, before, r, c.code, c.displayCreated);
    }
  }
}

TEST(DirectoryForFile, Pellucid) {
  for (const char* name : {"PELLUCID.CFG", "FAX/FAX.LOG"}) {
    SCOPED_TRACE(name);
    PellucidTree tree;
    replaceWithDirectory(tree.dir / name);
    Snapshot before = bbstest::snapshot(tree.dir.path);
    expectPellucidStops(tree, before, runPellucid(tree), 5, false);
  }
  // A netmail "directory" that is a file: the path is not found.
  PellucidTree tree;
  fs::remove_all(tree.netmail());
  bbstest::writeFile(tree.netmail(), "not a directory");
  Snapshot before = bbstest::snapshot(tree.dir.path);
  expectPellucidStops(tree, before, runPellucid(tree), 3, false);
}

// A list that cannot be read is no failure: its area shows 0 files. As
// root the mode bits do not keep a file from being read, so the fault
// library refuses the opens as well.
TEST(UnreadableList, CountsNoFiles) {
  const auto unreadable = [](const QuorvelTree& tree, const path& list) {
    fs::permissions(list, fs::perms::none);
    return runQuorvel(tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(),
                                       "FAULT_PATH=" + list.string(), "FAULT_ERRNO=13"}});
  };
  const std::function<void(const QuorvelTree&)> makeUnreadable[] = {
      [&](const QuorvelTree& t) { EXPECT_EQ(unreadable(t, t.list("ONE.LST")).exitCode, 0); },
      [&](const QuorvelTree& t) {
        replaceWithDirectory(t.list("ONE.LST"));
        EXPECT_EQ(runQuorvel(t).exitCode, 0);
      },
      [&](const QuorvelTree& t) {
        fs::remove(t.list("ONE.LST"));
        fs::create_symlink(t.dir / "NOWHERE" / "ONE.LST", t.list("ONE.LST"));
        EXPECT_EQ(runQuorvel(t).exitCode, 0);
      },
  };
  for (const auto& make : makeUnreadable) {
    // The first case needs the fault library (bbstest::wineCannot::faultLibrary).
    if (PROGRAMS_UNDER_WINE && &make == &makeUnreadable[0]) continue;
    QuorvelTree tree;
    Snapshot before = bbstest::snapshot(tree.dir.path);
    make(tree);
    EXPECT_BYTES(QuorvelTree::expectedDisplay(QuorvelTree::Unreadable::one),
                 bbstest::readFile(tree.display()));
  }
}

// A list found in another case than the area names it (opened after a
// look-up) is read as one named as written: a read that comes short where
// the file ended at the open is its last, with no read of nothing after it.
TEST(ReadCounts, ListFoundInAnotherCase) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  QuorvelTree tree;
  fs::rename(tree.list("TWO.LST"), tree.list("two.lst"));
  path log = tree.dir / "calls.log";
  bbstest::RunResult r = runQuorvel(
      tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(), "FAULT_LOG=" + log.string()}});
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_BYTES(QuorvelTree::expectedDisplay(), bbstest::readFile(tree.display()));
  // "N call path" lines: the opens and reads of each list.
  const auto count = [&](const std::string& call, const path& list) {
    int n = 0;
    std::istringstream lines(bbstest::readFile(log));
    for (std::string line; std::getline(lines, line);) {
      n += line.find(" " + call + " ") != std::string::npos && line.ends_with(list.string());
    }
    return n;
  };
  for (const path& list : {tree.list("ONE.LST"), tree.list("two.lst")}) {
    SCOPED_TRACE(list.string());
    EXPECT_EQ(count("open", list), 1) << bbstest::readFile(log);
    EXPECT_EQ(count("read", list), 1) << bbstest::readFile(log);
  }
}

TEST(Truncated, RecordsEndTheRunWith100) {
  const std::function<void(const QuorvelTree&)> truncations[] = {
      [](const QuorvelTree& t) {
        std::string areas = bbstest::readFile(t.mwork("FAREA.DAT"));
        bbstest::writeFile(t.mwork("FAREA.DAT"), areas.substr(0, 2 * 1280 + 100));
      },
      [](const QuorvelTree& t) {
        std::string users = bbstest::readFile(t.mwork("USERS.SUP"));
        bbstest::writeFile(t.mwork("USERS.SUP"), users.substr(0, users.size() - 1));
      },
      [](const QuorvelTree& t) {
        std::string users = bbstest::readFile(t.mwork("USERS.SUP"));
        bbstest::writeFile(t.mwork("USERS.SUP"), users.substr(0, 15));
      },
      [](const QuorvelTree& t) {
        std::string system = bbstest::readFile(t.bbs() / "SYSDAT2.DAT");
        bbstest::writeFile(t.bbs() / "SYSDAT2.DAT", system.substr(0, 80));
      },
  };
  for (const auto& truncate : truncations) {
    QuorvelTree tree;
    truncate(tree);
    Snapshot before = bbstest::snapshot(tree.dir.path);
    expectQuorvelStops(tree, before, runQuorvel(tree), 100, false);
  }
}

// MWORK\FAREA.DAT cut by another program while the report reads it: the
// report ends after the last whole record that the file still holds, with
// exit 0, as atEnd is defined (a record cut in two is still 100). The file
// has 60 areas, more than one block of reading holds: area 1 (list
// ONE.LST) and area 60 (TWO.LST) are open to the caller, the others for
// level 100. The cut comes as area 1's list is opened.
TEST(Truncated, AreaFileShortenedDuringTheReport) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  struct Case {
    std::size_t records;
    std::size_t extra;
    int exitCode;
  } cases[] = {{30, 0, 0}, {59, 0, 0}, {30, 640, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    QuorvelTree tree;
    std::string areas = areaRecord(0, 0, "Uploads", "C:\\BBS\\LISTS\\ONE.LST");
    for (int i = 2; i < 60; ++i) areas += areaRecord(100, 0, "Sysop only", "");
    areas += areaRecord(0, 0, "Flagged", "C:\\BBS\\LISTS\\TWO.LST");
    bbstest::writeFile(tree.mwork("FAREA.DAT"), areas);
    bbstest::writeFile(tree.mwork("USERS.SUP"), std::string(2 * 10 + 60 * 2, '\0'));

    // The call that opens ONE.LST, from a run that cuts nothing.
    path log = tree.dir / "calls.log";
    bbstest::RunResult whole = runQuorvel(
        tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(), "FAULT_LOG=" + log.string()}});
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    EXPECT_EQ(bbstest::readFile(tree.display()),
              "HELLO" + displaylayout::header + displaylayout::row(1, "Uploads", "   2", "  1.0") +
                  displaylayout::row(60, "Flagged", "   1", "  0.5") +
                  displaylayout::footer("   3", "  1.5"));
    long at = 0;
    std::istringstream calls(bbstest::readFile(log));
    for (std::string line; std::getline(calls, line);) {
      if (line.find(" open ") != std::string::npos && line.ends_with("LISTS/ONE.LST")) {
        at = std::stol(line);
        break;
      }
    }
    ASSERT_NE(at, 0);

    std::string cut = std::to_string(at) + " " + std::to_string(c.records * 1280 + c.extra) + " " +
                      tree.mwork("FAREA.DAT").string();
    bbstest::RunResult r = runQuorvel(
        tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(), "FAULT_SHORTEN=" + cut}});
    if (c.exitCode == 0) {
      EXPECT_EQ(r.exitCode, 0) << r.output;
      EXPECT_EQ(bbstest::readFile(tree.display()),
                "HELLO" + displaylayout::header +
                    displaylayout::row(1, "Uploads", "   2", "  1.0") +
                    displaylayout::footer("   2", "  1.0"));
    } else {
      EXPECT_REPORT(r, c.exitCode);
    }
  }
}

// A disk without room for a new file (ENOSPC at the create: no blocks or
// no inodes left) keeps DOS's 5, and its line on standard error says that
// the disk is full rather than that access is denied.
TEST(HostErrors, FullDiskAtTheCreate) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  QuorvelTree tree;
  fs::remove(tree.display());  // an existing one would be written in place
  Snapshot before = bbstest::snapshot(tree.dir.path);
  bbstest::RunResult r = runQuorvel(
      tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(),
                       "FAULT_PATH=" + (tree.display().parent_path() / "quorvel-*.tmp").string(),
                       "FAULT_ERRNO=" + std::to_string(ENOSPC)}});
  expectQuorvelStops(tree, before, r, 5, false);
  EXPECT_NE(r.errors.find("DIRSALL.BBS"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find(": the disk is full: no room for a new file (no free blocks or "
                          "inodes) (run-time error 005)\n"),
            std::string::npos)
      << r.errors;

  PellucidTree mail;
  Snapshot mailBefore = bbstest::snapshot(mail.dir.path);
  bbstest::RunResult m =
      runPellucid(mail, {.fault = {"FAULT_DIR=" + mail.dir.path.string(),
                                   "FAULT_PATH=" + (mail.netmail() / "pellucid-*.tmp").string(),
                                   "FAULT_ERRNO=" + std::to_string(ENOSPC)}});
  expectPellucidStops(mail, mailBefore, m, 5, false);
  EXPECT_NE(m.errors.find(": the disk is full: no room for a new file"), std::string::npos)
      << m.errors;
}

// A netmail directory whose entries cannot be flushed: a file system that
// has no such flush (EINVAL) writes them through, and the run ends with 0;
// a failing device (EIO) is reported once the message has its name (162).
TEST(HostErrors, NetmailDirectoryFlush) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  for (int error : {EINVAL, EIO}) {
    SCOPED_TRACE(error);
    PellucidTree mail;
    bbstest::RunResult m =
        runPellucid(mail, {.fault = {"FAULT_DIR=" + mail.dir.path.string(), "FAULT_CALL=fsync",
                                     "FAULT_PATH=" + mail.netmail().string(),
                                     "FAULT_ERRNO=" + std::to_string(error)}});
    if (error == EINVAL) {
      EXPECT_EQ(m.exitCode, 0) << m.output << m.errors;
    } else {
      EXPECT_REPORT(m, 162);
    }
    EXPECT_EQ(readMessage(mail.netmail() / "3.MSG").substr(190), PellucidTree::expectedText());
  }
}

// A failing device (EIO from the host) is a device failure: 162, general
// failure. The fault library makes every such call on one file fail.
TEST(DeviceError, Eio) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  struct Case {
    const char* file;
    const char* call;
    bool displayCreated;
  };
  for (Case c :
       {Case{"BBS/MWORK/FAREA.DAT", "read", false}, Case{"BBS/LISTS/ONE.LST", "read", true},
        Case{"BBS/DISPLAY/quorvel-*.tmp", "write", true}, Case{"BBS/VARNIK.SYS", "read", false}}) {
    SCOPED_TRACE(std::string(c.call) + " " + c.file);
    QuorvelTree tree;
    Snapshot before = bbstest::snapshot(tree.dir.path);
    bbstest::RunResult r =
        runQuorvel(tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(),
                                    "FAULT_PATH=" + (tree.dir / c.file).string(),
                                    std::string("FAULT_CALL=") + c.call, "FAULT_ERRNO=5"}});
    expectQuorvelStops(tree, before, r, 162, c.displayCreated);
  }
  struct PellucidCase {
    const char* file;
    const char* call;
    bool messageCreated;
  };
  for (PellucidCase c :
       {PellucidCase{"PELLUCID.CFG", "read", false}, PellucidCase{"FAX/FAX.LOG", "read", true},
        PellucidCase{"NETMAIL/pellucid-*.tmp", "write", false}}) {
    SCOPED_TRACE(std::string(c.call) + " " + c.file);
    PellucidTree tree;
    Snapshot before = bbstest::snapshot(tree.dir.path);
    bbstest::RunResult r =
        runPellucid(tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(),
                                     "FAULT_PATH=" + (tree.dir / c.file).string(),
                                     std::string("FAULT_CALL=") + c.call, "FAULT_ERRNO=5"}});
    expectPellucidStops(tree, before, r, 162, c.messageCreated);
  }
}

// The host's errors as the programs report them: every row of the table in
// the host layer, met on the first open of MWORK\FAREA.DAT, before the
// display file is made.
TEST(HostErrors, EveryRowReachesTheReport) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  struct Row {
    const char* name;
    int hostError;
    int code;
  };
  const Row rows[] = {
      {"ENOENT", ENOENT, 2},
      {"ENOTDIR", ENOTDIR, 3},
      {"ENAMETOOLONG", ENAMETOOLONG, 3},
      {"ELOOP", ELOOP, 3},
      {"EMFILE", EMFILE, 4},
      {"ENFILE", ENFILE, 4},
      {"EACCES", EACCES, 5},
      {"EPERM", EPERM, 5},
      {"EISDIR", EISDIR, 5},
      {"ENOSPC", ENOSPC, 5},
      {"EBADF", EBADF, 6},
      {"ENOMEM", ENOMEM, 8},
      {"ESPIPE", ESPIPE, 25},
      {"EBUSY", EBUSY, 32},
      {"ETXTBSY", ETXTBSY, 32},
      {"EEXIST", EEXIST, 80},
      {"EINVAL", EINVAL, 87},
      {"EFBIG", EFBIG, 101},
      {"EDQUOT", EDQUOT, 101},
      {"EROFS", EROFS, 150},
      {"ENXIO", ENXIO, 152},
      {"ENODEV", ENODEV, 152},
      {"ENOMEDIUM", ENOMEDIUM, 152},
      {"EPIPE", EPIPE, 160},
      {"EIO", EIO, 162},
      {"EXDEV, not in the table", EXDEV, 31},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QuorvelTree tree;
    Snapshot before = bbstest::snapshot(tree.dir.path);
    bbstest::RunResult r =
        runQuorvel(tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(),
                                    "FAULT_PATH=" + tree.mwork("FAREA.DAT").string(),
                                    "FAULT_ERRNO=" + std::to_string(row.hostError)}});
    expectQuorvelStops(tree, before, r, row.code, false);
  }
}

// A pipe whose reader has gone: the write that meets it fails (160) rather
// than the signal ending the program; a full disk fails it with 101, a
// closed standard output with 6 (invalid handle).
// pellucid's answers go to standard output as they are, and count as given
// only once they are written, short (--version) or long (--help). The
// report cannot reach standard output either; the exit code can.
TEST(HostErrors, StandardOutputThatCannotBeWritten) {
  struct Case {
    const char* standardOutput;
    int code;
  };
  BrokenOutputs outputs;
  for (Case c : {Case{"broken", 160}, Case{"full", 101}, Case{"closed", 6}}) {
    if (outputs.lacks(c.standardOutput)) continue;
    for (const char* request : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(c.standardOutput) + " " + request);
      PellucidTree tree;
      bbstest::RunResult r = run(PELLUCID_EXE, {request}, tree.options(),
                                 {.wrapper = limitrun(outputs.option(c.standardOutput))});
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.exitCode, c.code) << r.errors;
    }
  }
  if (!outputs.why.empty()) GTEST_SKIP() << "no full device: " << outputs.why;
}

// A socket where a file list belongs is no file: the area counts no files,
// with a warning, as for any list that cannot be read (more such lists in
// unattended_test.cpp).
TEST(HostErrors, SocketWhereAListBelongs) {
  SKIP_UNDER_WINE(bbstest::wineCannot::posixDevice);
  QuorvelTree tree;
  fs::remove(tree.list("ONE.LST"));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string where = tree.list("ONE.LST").string();
  if (where.size() >= sizeof address.sun_path) GTEST_SKIP() << "path too long for a socket";
  std::memcpy(address.sun_path, where.c_str(), where.size() + 1);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
      << std::strerror(errno);
  bbstest::RunResult r = runQuorvel(tree);
  close(s);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(QuorvelTree::expectedDisplay(QuorvelTree::Unreadable::one),
               bbstest::readFile(tree.display()));
  EXPECT_NE(r.errors.find("quorvel: warning: area 1: list C:\\BBS\\LISTS\\ONE.LST"),
            std::string::npos)
      << r.errors;
}

// A disk that fills up in the middle of a write takes the first bytes of it
// (a short write) and then refuses more: the run stops with 101, for text
// and record files alike, at the write that came short, and what reached
// the disk is the start of what was written, nothing lost in between. A
// room of one byte less than the whole file makes the last write the short
// one, with no later write to notice the full disk.
TEST(FullDisk, FillsUpInTheMiddleOfAWrite) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  const auto fault = [](const bbstest::TempDir& dir, const path& file, std::size_t room) {
    return std::vector<std::string>{"FAULT_DIR=" + dir.path.string(), "FAULT_PATH=" + file.string(),
                                    "FAULT_CALL=write", "FAULT_ROOM=" + std::to_string(room)};
  };
  const std::string display = QuorvelTree::expectedDisplay();
  for (std::size_t room : {std::size_t{300}, display.size() - 1}) {
    SCOPED_TRACE("the display file, a text file, room for " + std::to_string(room));
    QuorvelTree tree;
    Snapshot before = bbstest::snapshot(tree.dir.path);
    // The display file is written under its temporary name.
    path temporary = tree.display().parent_path() / "quorvel-*.tmp";
    bbstest::RunResult r = runQuorvel(tree, {.fault = fault(tree.dir, temporary, room)});
    expectQuorvelStops(tree, before, r, 101, true);
    EXPECT_BYTES(display.substr(0, room), bbstest::readFile(tree.display()));
  }
  const std::string message = std::string(190, '-') + PellucidTree::expectedText();
  struct Case {
    const char* name;
    std::size_t room;
    const char* call;  // the write that came short, in faxnotice.cpp
  };
  const Case cases[] = {
      {"the message header, a record", 100, "rt::writeRecord(message"},
      {"the message text", 200, "rt::close(message.text)"},
      {"the message text, all but one byte", message.size() - 1, "rt::close(message.text)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PellucidTree tree;
    Snapshot before = bbstest::snapshot(tree.dir.path);
    // The message is written under its temporary name; a header that does
    // not fit publishes nothing (a file shorter than its header is no
    // message), a text cut short is published with what fitted.
    bool published = c.room >= 190;
    bbstest::RunResult r =
        runPellucid(tree, {.fault = fault(tree.dir, tree.netmail() / "pellucid-*.tmp", c.room)});
    expectPellucidStops(tree, before, r, 101, published);
    EXPECT_EQ(r.output,
              bbstest::reportAt(101, "0022", path(PROJECT_SOURCE_DIR) / "pellucid/faxnotice.cpp",
                                {c.call}));
    if (!published) continue;
    std::string written = bbstest::readFile(tree.netmail() / "3.MSG");
    ASSERT_EQ(written.size(), c.room);
    EXPECT_EQ(written.substr(0, 17), "Pellucidator v1.0");
    if (written.size() > 190) {
      EXPECT_EQ(written.substr(190), message.substr(190, c.room - 190));
    }
  }
}

}  // namespace
}  // namespace reliability

#endif  // _WIN32

// An unattended run never waits for input that may never come: a file list
// that is a FIFO, a socket, a terminal or a device other than the null
// device is a list that cannot be read (0 files, one warning), and --check
// says so without waiting either.

// FIFOs, device nodes and pseudo-terminals are POSIX only.
#ifndef _WIN32
#include <fcntl.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "sample.h"

namespace reliability {
namespace {

namespace fs = bbstest::fs;

// What stands where the list ONE.LST of area 1 (seen) belongs, and what
// must be closed when the run is over. An empty why: made.
struct Stand {
  std::vector<int> held;
  std::string why;
  ~Stand() {
    for (int fd : held) close(fd);
  }
};

using MakeStand = std::function<void(const path& where, Stand& stand)>;

// A node of the machine's device `name` (null, zero, full), made for the
// test; its why says why not, and the case is skipped.
void makeNode(const path& where, Stand& stand, const char* name) {
  stand.why = bbstest::makeDeviceNode(where, name);
}

struct StreamList {
  const char* name;
  MakeStand make;
  bool readable;  // the null device: an empty list, no warning
};

void PrintTo(const StreamList& c, std::ostream* os) {
  *os << c.name;
}

const StreamList streamLists[] = {
    {"FifoWithoutWriter",
     [](const path& where, Stand&) { ASSERT_EQ(mkfifo(where.c_str(), 0666), 0); }, false},
    {"FifoWithAWriterThatNeverWrites",
     [](const path& where, Stand& stand) {
       ASSERT_EQ(mkfifo(where.c_str(), 0666), 0);
       int fd = open(where.c_str(), O_RDWR);  // a writer, and its own reader
       ASSERT_GE(fd, 0);
       stand.held.push_back(fd);
     },
     false},
    {"Socket",
     [](const path& where, Stand& stand) {
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       if (where.string().size() >= sizeof address.sun_path) {
         stand.why = "path too long for a socket";
         return;
       }
       std::memcpy(address.sun_path, where.c_str(), where.string().size() + 1);
       int s = socket(AF_UNIX, SOCK_STREAM, 0);
       ASSERT_GE(s, 0);
       stand.held.push_back(s);
       ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
       ASSERT_EQ(listen(s, 1), 0);
     },
     false},
    {"ZeroDevice", [](const path& where, Stand& stand) { makeNode(where, stand, "zero"); }, false},
    {"Terminal",
     [](const path& where, Stand& stand) {
       int master = -1, slave = -1;
       ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
       stand.held.insert(stand.held.end(), {master, slave});
       char name[256];
       ASSERT_EQ(ttyname_r(slave, name, sizeof name), 0);
       fs::create_symlink(name, where);  // only read through, never replaced
     },
     false},
    {"NullDevice", [](const path& where, Stand& stand) { makeNode(where, stand, "null"); }, true},
};

class StreamLists : public ::testing::TestWithParam<StreamList> {};

std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_P(StreamLists, RunCountsNoFilesWithAWarningAndNeverWaits) {
  SKIP_UNDER_WINE(bbstest::wineCannot::posixDevice);
  const StreamList& c = GetParam();
  QuorvelTree tree;
  fs::remove(tree.list("ONE.LST"));
  Stand stand;
  c.make(tree.list("ONE.LST"), stand);
  if (!stand.why.empty()) GTEST_SKIP() << stand.why;

  bbstest::RunResult r = runQuorvel(tree, {.timeout = 10});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.errors;
  EXPECT_BYTES(QuorvelTree::expectedDisplay(QuorvelTree::Unreadable::one),
               bbstest::readFile(tree.display()));
  if (c.readable) {
    EXPECT_EQ(r.errors, "");
  } else {
    EXPECT_EQ(lines(r.errors), 1u) << r.errors;
    EXPECT_EQ(r.errors.rfind("quorvel: warning: area 1: list C:\\BBS\\LISTS\\ONE.LST (", 0), 0u)
        << r.errors;
    EXPECT_NE(r.errors.find(": not a file: a pipe, socket or device, which an unattended run "
                            "does not read; the area is shown with 0 files\n"),
              std::string::npos)
        << r.errors;
  }

  // The check does not wait either, and tells the same.
  bbstest::RunResult check =
      run(QUORVEL_EXE, {"--check", "QUORVEL.CTL"}, tree.options(), {.timeout = 10});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  if (!c.readable) {
    EXPECT_NE(check.output.find("not a file"), std::string::npos) << check.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, StreamLists, ::testing::ValuesIn(streamLists),
                         [](const auto& info) { return std::string(info.param.name); });

// A list that is missing: the area shows 0 files, as before, and one line
// on standard error says why; standard output and the exit code are those
// of a run whose list is empty. The area that the caller does not see
// names the same list and gets no line.
TEST(UnreadableList, OneWarningInARealRun) {
  SKIP_UNDER_WINE(bbstest::wineCannot::posixPaths);
  QuorvelTree empty;
  bbstest::writeFile(empty.list("ONE.LST"), "");
  bbstest::RunResult expected = runQuorvel(empty);
  QuorvelTree tree;
  fs::remove(tree.list("ONE.LST"));
  bbstest::RunResult r = runQuorvel(tree);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_BYTES(expected.output, r.output);
  EXPECT_BYTES(bbstest::readFile(empty.display()), bbstest::readFile(tree.display()));
  EXPECT_EQ(r.errors, "quorvel: warning: area 1: list C:\\BBS\\LISTS\\ONE.LST (" +
                          tree.list("ONE.LST").string() +
                          "): file not found; the area is shown with 0 files\n");
}

// The list of an area that the caller does not see is a FIFO: neither the
// run nor the check opens it (inotify sees every open of it).
TEST(UnseenAreaList, FifoIsNeverOpened) {
  SKIP_UNDER_WINE(bbstest::wineCannot::posixPaths);
  QuorvelTree tree;
  bbstest::writeFile(tree.mwork("FAREA.DAT"),
                     areaRecord(0, 0, "Uploads", "C:\\BBS\\LISTS\\ONE.LST") +
                         areaRecord(100, 0, "Sysop only", "C:\\BBS\\LISTS\\SECRET.LST") +
                         areaRecord(500, 1, "Flagged", "C:\\BBS\\LISTS\\TWO.LST"));
  path fifo = tree.list("SECRET.LST");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

  bbstest::RunResult check =
      run(QUORVEL_EXE, {"--check", "QUORVEL.CTL"}, tree.options(), {.timeout = 10});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("SECRET.LST (" + fifo.string() +
                              "): a pipe, socket or device, not opened: this caller does not see "
                              "the area; a caller who does gets 0 files\r\n"),
            std::string::npos)
      << check.output;
  bbstest::RunResult r = runQuorvel(tree, {.timeout = 10});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.errors, "");
  EXPECT_BYTES(QuorvelTree::expectedDisplay(), bbstest::readFile(tree.display()));

  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
  close(watch);
}

// --check and the run on the same set-up: the check ends with the exit
// code that the run ends with. Each set-up is made twice, once for each.
struct Pair {
  const char* name;
  bool quorvel;
  std::function<void(const path& dir, Stand& stand)> make;  // on the tree's directory
  int nofile;                                               // 0: no limit
  int exitCode;                                             // what both end with
};

void PrintTo(const Pair& c, std::ostream* os) {
  *os << c.name;
}

void noChange(const path&, Stand&) {}

// DISPLAY\DIRSALL.BBS a link to a full device of the test's own.
void displayOnAFullDevice(const path& dir, Stand& stand) {
  path node = dir / "FULL";
  makeNode(node, stand, "full");
  if (!stand.why.empty()) return;
  path display = dir / "BBS" / "DISPLAY" / "DIRSALL.BBS";
  fs::remove(display);
  fs::create_symlink(node, display);
}

const Pair pairs[] = {
    // The run holds 0 to 2, the control file, the display file's temporary
    // lock and the display file, the area file and a list: 8 descriptors.
    {"QuorvelWithFiveDescriptors", true, noChange, 5, 4},
    {"QuorvelWithSixDescriptors", true, noChange, 6, 4},
    {"QuorvelWithSevenDescriptors", true, noChange, 7, 4},
    {"QuorvelWithEightDescriptors", true, noChange, 8, 0},
    {"QuorvelDisplayOnAFullDevice", true, displayOnAFullDevice, 0, 101},
    // The log, the temporary's lock and the message (the directory's lock
    // only once the message is closed): 6 descriptors.
    {"PellucidWithFiveDescriptors", false, noChange, 5, 4},
    {"PellucidWithSixDescriptors", false, noChange, 6, 0},
    {"PellucidWithSevenDescriptors", false, noChange, 7, 0},
};

class CheckAndRun : public ::testing::TestWithParam<Pair> {};

TEST_P(CheckAndRun, AgreeOnTheExitCode) {
  const Pair& c = GetParam();
  if (c.nofile > 0) SKIP_UNDER_WINE(bbstest::wineCannot::descriptorLimit);
  if (std::string(c.name) == "QuorvelDisplayOnAFullDevice") {
    SKIP_UNDER_WINE(bbstest::wineCannot::posixDevice);
  }
  auto runOnce = [&c](bool check, std::string& why) {
    QuorvelTree quorvelTree;
    PellucidTree pellucidTree;
    const bbstest::TempDir& dir = c.quorvel ? quorvelTree.dir : pellucidTree.dir;
    Stand stand;
    c.make(dir.path, stand);
    why = stand.why;
    if (!why.empty()) return bbstest::RunResult{};
    Launch launch{.timeout = 10, .nofile = c.nofile};
    std::vector<std::string> arguments = {c.quorvel ? "QUORVEL.CTL" : "PELLUCID.CFG"};
    if (check) arguments.insert(arguments.begin(), "--check");
    return run(c.quorvel ? QUORVEL_EXE : PELLUCID_EXE, arguments,
               c.quorvel ? quorvelTree.options() : pellucidTree.options(), launch);
  };
  std::string why;
  bbstest::RunResult check = runOnce(true, why);
  if (!why.empty()) GTEST_SKIP() << why;
  bbstest::RunResult r = runOnce(false, why);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.output << r.errors;
  EXPECT_EQ(check.exitCode, r.exitCode) << check.output;
  std::string result =
      c.exitCode == 0 ? "result: a real run would succeed (exit code 0)"
                      : "result: a real run would end with exit code " + std::to_string(c.exitCode);
  EXPECT_NE(check.output.find(result), std::string::npos) << check.output;
}

INSTANTIATE_TEST_SUITE_P(SetUps, CheckAndRun, ::testing::ValuesIn(pairs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability

#endif

// The message's number taken by another program between the search and the
// naming: the run names its message with the next free number (past every
// number taken meanwhile, one name tried after another), and stops
// where there is none (215 past 32767) or where that name would be cut
// (201), leaving the other program's file and no temporary behind.
//
// The log comes from a pipe that the test holds: the run has staged its
// message and waits for the log, while the test takes the number.
#include <string>
#include <vector>

#include "pellucidtest.h"

#ifndef _WIN32
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#endif

namespace pellucidtest {
namespace {

#ifndef _WIN32

struct RaceResult {
  int exitCode = -1;
  std::string output;
  bool staged = false;  // the temporary was seen before the number was taken
};

bool holdsTemporary(const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind("pellucid-", 0) == 0) return true;
  }
  return false;
}

// Runs pellucid with its log on a pipe; once its temporary is in the
// netmail directory, writes the names taken there, then the log.
RaceResult runWhileTaking(const NoticeTree& tree, const fs::path& netmail,
                          const std::vector<std::string>& taken) {
  TempDir scratch;
  Launch launch;
  launch.workingDirectory = tree.dir.path;
  launch.removeEnvironment = {"DOS_NAME_CASE", "PELLUCID_OWN_ADDRESS"};
  launch.output = scratch / "output";
  launch.inputPipe = true;
  launch.timeout = 15;  // a search for a name that never ends fails the case
  Started started = start(PELLUCID_EXE, {"NOTICE.CFG"}, launch);
  RaceResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(result.staged = holdsTemporary(netmail)) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (const std::string& name : taken) writeFile(netmail / name, "another program's message");
  EXPECT_EQ(write(started.input, standardLog.data(), standardLog.size()),
            static_cast<ssize_t>(standardLog.size()));
  close(started.input);
  result.exitCode = wait(started);
  result.output = readFile(launch.output);
  return result;
}

struct RaceCase {
  const char* name;
  std::string netmailDir;  // relative to the tree
  int firstFree;           // 1 to firstFree - 1 are taken before the run
  int takenInRace;         // firstFree and the numbers after it, taken during the run
  int exitCode;
  std::string published;  // the notice's name, "" when the run stops
};

TEST(NameRace, NumberTakenBetweenSearchAndNaming) {
  SKIP_UNDER_WINE(bbstest::wineCannot::posixRacer);
  if (bbstest::underEmulator()) GTEST_SKIP() << "32767 names under an emulator take too long";
  const std::string dir73 = "E" + std::string(72, 'e');  // dir73\9.MSG: 79 characters
  const RaceCase cases[] = {
      {"the next number", "NET", 1, 1, 0, "2.MSG"},
      {"the next two numbers", "NET", 1, 2, 0, "3.MSG"},
      {"no number left", "NET", 32767, 1, 215, ""},
      {"the next name would be cut", dir73, 9, 1, 201, ""},
  };
  for (const RaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    NoticeTree tree(config("2:250/10 256\r\n", "Sysop", c.netmailDir, ""));
    const fs::path netmail = tree.dir / c.netmailDir;
    fs::create_directories(netmail);
    for (int n = 1; n < c.firstFree; ++n) {
      std::ofstream empty(netmail / (std::to_string(n) + ".MSG"));
    }
    std::vector<std::string> taken;
    for (int n = c.firstFree; n < c.firstFree + c.takenInRace; ++n) {
      taken.push_back(std::to_string(n) + ".MSG");
    }
    RaceResult r = runWhileTaking(tree, netmail, taken);
    EXPECT_TRUE(r.staged);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    for (const std::string& name : taken) {
      EXPECT_EQ(readFile(netmail / name), "another program's message") << name;
    }
    EXPECT_FALSE(holdsTemporary(netmail));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(netmail)) ++files;
    if (c.published.empty()) {
      char report[32];
      std::snprintf(report, sizeof report, "Runtime error %03d at ", c.exitCode);
      EXPECT_EQ(r.output.rfind(report, 0), 0u) << r.output;
      EXPECT_EQ(files, static_cast<std::size_t>(c.firstFree - 1 + c.takenInRace));
    } else {
      EXPECT_EQ(r.output, "");
      EXPECT_BYTES(standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK"),
                   readMessage(netmail / c.published));
      EXPECT_EQ(files, static_cast<std::size_t>(c.firstFree + c.takenInRace));
    }
  }
}

#endif

}  // namespace
}  // namespace pellucidtest

// Staged files on Windows: the hold on a temporary keeps other programs
// from renaming or removing it, another run's clean-up never stands in its
// way, and a display file that a reader holds without sharing its deletion
// (a node showing it) is replaced once the reader lets go, or written in
// place when it does not.
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bbstest.h"
#include "rt/dosfile.h"
#include "rt/failure.h"
#include "rt/textfile.h"

namespace {

using bbstest::entries;
using bbstest::readFile;
using bbstest::TempDir;
using bbstest::writeFile;
namespace fs = std::filesystem;

void writeStaged(const std::string& dosName, const std::string& text) {
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, dosName);
  rt::create(f);
  rt::writeString(f, text);
  rt::close(f);
}

std::string temporaryIn(const fs::path& dir) {
  for (const std::string& name : entries(dir)) {
    if (std::regex_match(name, std::regex("test-[0-9a-f]{16}\\.tmp"))) return name;
  }
  return "";
}

// A reader as a BBS node opens a file: sharing reading and writing, not
// deleting.
HANDLE openAsReader(const fs::path& file) {
  return CreateFileA(file.string().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(WindowsStaging, HeldTemporaryCannotBeRenamedOrRemovedByOthers) {
  TempDir dir;
  writeFile(dir / "DIRSALL.BBS", "old");
  std::string name = (dir / "DIRSALL.BBS").string();
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  std::string temp = temporaryIn(dir.path);
  ASSERT_NE(temp, "");
  std::string tempPath = (dir / temp).string();
  std::string elsewhere = (dir / "ELSEWHERE").string();
  EXPECT_FALSE(MoveFileExA(tempPath.c_str(), elsewhere.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(DeleteFileA(tempPath.c_str()));
  writeStaged(name, "new text");
  EXPECT_EQ(rt::dosPublishStage(stage), 0);
  EXPECT_EQ(readFile(dir / "DIRSALL.BBS"), "new text");
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"DIRSALL.BBS"});
}

// Another run's clean-up meets the held temporary between the run's last
// close and its publication: it leaves it, and the run publishes.
TEST(WindowsStaging, CleanUpOfAnotherRunLeavesAHeldTemporary) {
  TempDir dir;
  std::string first = (dir / "1.MSG").string();
  std::string second = (dir / "2.MSG").string();
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(first.c_str(), rt::StageMode::exclusive, "test", stage), 0);
  writeStaged(first, "first message");
  // The same program's second stage sweeps the directory for leftovers of
  // its tag, as another run's would.
  int other = -1;
  ASSERT_EQ(rt::dosOpenStage(second.c_str(), rt::StageMode::exclusive, "test", other), 0);
  writeStaged(second, "second message");
  EXPECT_EQ(rt::dosPublishStage(stage), 0);
  EXPECT_EQ(rt::dosPublishStage(other), 0);
  EXPECT_EQ(readFile(dir / "1.MSG"), "first message");
  EXPECT_EQ(readFile(dir / "2.MSG"), "second message");
  EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"1.MSG", "2.MSG"}));
}

// A reader that lets go within the retry time: the file is replaced whole.
TEST(WindowsStaging, ReplaceWaitsForAShortReader) {
  TempDir dir;
  writeFile(dir / "DIRSALL.BBS", "old");
  std::string name = (dir / "DIRSALL.BBS").string();
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  writeStaged(name, "new text");
  HANDLE reader = openAsReader(dir / "DIRSALL.BBS");
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread letGo([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CloseHandle(reader);
  });
  EXPECT_EQ(rt::dosPublishStage(stage), 0);
  letGo.join();
  EXPECT_EQ(readFile(dir / "DIRSALL.BBS"), "new text");
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"DIRSALL.BBS"});
}

// A reader that holds on: the finished file is written into the entry in
// place rather than lost, and no temporary stays.
TEST(WindowsStaging, ReplaceRefusedByAReaderWritesInPlace) {
  TempDir dir;
  writeFile(dir / "DIRSALL.BBS", "old text, longer than the new one");
  std::string name = (dir / "DIRSALL.BBS").string();
  int stage = -1;
  ASSERT_EQ(rt::dosOpenStage(name.c_str(), rt::StageMode::replace, "test", stage), 0);
  writeStaged(name, "new text");
  HANDLE reader = openAsReader(dir / "DIRSALL.BBS");
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(rt::dosPublishStage(stage), 0);
  CloseHandle(reader);
  EXPECT_EQ(readFile(dir / "DIRSALL.BBS"), "new text");
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"DIRSALL.BBS"});
}

}  // namespace
#endif  // _WIN32

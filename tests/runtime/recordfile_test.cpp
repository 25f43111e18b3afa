// Record files: whole records at byte positions, short reads and writes,
// the failure codes, the standard streams, reads through the block and
// writes straight to the file.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <string>

#include "bbstest.h"
#include "rt/recordfile.h"

namespace {

using bbstest::readFile;
using bbstest::TempDir;
using bbstest::writeFile;
namespace fs = std::filesystem;

struct RecordFileTest : ::testing::Test {
  TempDir dir;
  rt::RecordFile f;

  void SetUp() override { rt::pendingError = 0; }
  void TearDown() override {
    if (f.open) rt::unchecked::close(f);
    rt::pendingError = 0;
  }

  std::string path(const char* name) { return (dir / name).string(); }

  // Opens an existing file, unchecked; returns the code it left.
  std::uint16_t open(const std::string& name, std::uint16_t size) {
    rt::assign(f, name);
    rt::unchecked::openRecords(f, size);
    return rt::ioResult();
  }

  std::string read() {
    std::string record(f.recordSize, 'x');
    rt::unchecked::readRecord(f, record.data());
    return record;
  }
};

TEST_F(RecordFileTest, PartialLastRecordIsNotTheEndAndReadsShort) {
  writeFile(dir / "AREAS.DAT", "AAAABBBBCC");
  ASSERT_EQ(open(path("AREAS.DAT"), 4), 0);
  EXPECT_EQ(read(), "AAAA");
  EXPECT_EQ(read(), "BBBB");
  EXPECT_EQ(rt::ioResult(), 0);
  EXPECT_FALSE(rt::unchecked::atEnd(f));
  // The bytes that are left go to the start of the buffer.
  EXPECT_EQ(read(), "CCxx");
  EXPECT_EQ(rt::ioResult(), 100);
  EXPECT_EQ(f.position, 10u);
  EXPECT_TRUE(rt::unchecked::atEnd(f));
  EXPECT_EQ(read(), "xxxx");
  EXPECT_EQ(rt::ioResult(), 100);
}

TEST_F(RecordFileTest, SeekBeyondTheEndThenReadIs100) {
  writeFile(dir / "USERS.SUP", "AAAABBBB");
  ASSERT_EQ(open(path("USERS.SUP"), 4), 0);
  rt::unchecked::seekRecord(f, 5);
  EXPECT_EQ(rt::ioResult(), 0);
  EXPECT_TRUE(rt::unchecked::atEnd(f));
  EXPECT_EQ(read(), "xxxx");
  EXPECT_EQ(rt::ioResult(), 100);
  // Back inside, the record is there.
  rt::unchecked::seekRecord(f, 1);
  EXPECT_EQ(read(), "BBBB");
  EXPECT_EQ(rt::ioResult(), 0);
}

TEST_F(RecordFileTest, SeekPositionIsComputedIn32Bits) {
  std::string data(512, 'a');
  data.replace(256, 256, std::string(256, 'b'));
  writeFile(dir / "MCONF.DAT", data);
  ASSERT_EQ(open(path("MCONF.DAT"), 256), 0);
  rt::unchecked::seekRecord(f, 0x01000001);  // 2^32 + 256: record 1
  EXPECT_EQ(f.position, 256u);
  EXPECT_EQ(read(), std::string(256, 'b'));
  EXPECT_EQ(rt::ioResult(), 0);
}

TEST_F(RecordFileTest, RecordsGoStraightToTheFile) {
  writeFile(dir / "FAREA.DAT", "1111222233334444");
  ASSERT_EQ(open(path("FAREA.DAT"), 4), 0);
  rt::unchecked::seekRecord(f, 2);
  rt::unchecked::writeRecord(f, "XXXX");
  // Seen by the host before close: nothing is held back.
  EXPECT_EQ(readFile(dir / "FAREA.DAT"), "11112222XXXX4444");
  EXPECT_EQ(read(), "4444");
  rt::unchecked::writeRecord(f, "YYYY");  // at the end: extends the file
  EXPECT_EQ(readFile(dir / "FAREA.DAT"), "11112222XXXX4444YYYY");
  EXPECT_TRUE(rt::unchecked::atEnd(f));
  rt::unchecked::close(f);
  EXPECT_EQ(rt::ioResult(), 0);
}

// atEnd is answered from the block while the position lies inside it, and
// asks the host for the size anywhere else: what the file's own writes or
// another writer add is still seen, and every open starts afresh.
TEST_F(RecordFileTest, AtEndSeesTheFileGrowAndEachOpenAfresh) {
  writeFile(dir / "FAREA.DAT", "11112222");
  ASSERT_EQ(open(path("FAREA.DAT"), 4), 0);
  EXPECT_FALSE(rt::unchecked::atEnd(f));
  EXPECT_EQ(read(), "1111");
  EXPECT_FALSE(rt::unchecked::atEnd(f));
  EXPECT_EQ(read(), "2222");
  EXPECT_TRUE(rt::unchecked::atEnd(f));
  writeFile(dir / "FAREA.DAT", "11112222333");  // lengthened by another writer
  EXPECT_FALSE(rt::unchecked::atEnd(f));
  EXPECT_EQ(read(), "333x");
  EXPECT_EQ(rt::ioResult(), 100);
  EXPECT_TRUE(rt::unchecked::atEnd(f));
  rt::unchecked::writeRecord(f, "4444");  // at the end: 15 bytes now
  EXPECT_TRUE(rt::unchecked::atEnd(f));
  rt::unchecked::seekRecord(f, 3);
  EXPECT_FALSE(rt::unchecked::atEnd(f));
  rt::unchecked::close(f);
  EXPECT_EQ(rt::ioResult(), 0);

  writeFile(dir / "FAREA.DAT", "");
  ASSERT_EQ(open(path("FAREA.DAT"), 4), 0);
  EXPECT_TRUE(rt::unchecked::atEnd(f));
  rt::unchecked::close(f);
  rt::createRecords(f, 4);
  EXPECT_TRUE(rt::unchecked::atEnd(f));
  rt::unchecked::writeRecord(f, "5555");
  rt::unchecked::seekRecord(f, 0);
  EXPECT_FALSE(rt::unchecked::atEnd(f));
  EXPECT_EQ(rt::ioResult(), 0);
}

// Records of 1280 bytes, numbered in their first two bytes, across blocks of
// 32 KB (record 25 lies in two of them).
std::string numberedRecords(int count) {
  std::string data;
  for (int n = 0; n < count; ++n) {
    std::string record(1280, static_cast<char>('a' + n % 26));
    record[0] = static_cast<char>(n & 0xFF);
    record[1] = static_cast<char>(n >> 8);
    data += record;
  }
  return data;
}

int recordNumber(const std::string& record) {
  return static_cast<unsigned char>(record[0]) | static_cast<unsigned char>(record[1]) << 8;
}

TEST_F(RecordFileTest, RecordsAcrossBlocksSeeksAndWritesAfterReads) {
  writeFile(dir / "FAREA.DAT", numberedRecords(120));
  ASSERT_EQ(open(path("FAREA.DAT"), 1280), 0);
  for (int n = 0; n < 120; ++n) {
    ASSERT_FALSE(rt::unchecked::atEnd(f)) << n;
    std::string record = read();
    ASSERT_EQ(recordNumber(record), n);
    ASSERT_EQ(record[1279], static_cast<char>('a' + n % 26)) << n;
  }
  EXPECT_TRUE(rt::unchecked::atEnd(f));
  EXPECT_EQ(rt::ioResult(), 0);
  // Back to a record of the block in hand, to one before it, past the end.
  for (int n : {110, 3, 26, 25, 119}) {
    rt::unchecked::seekRecord(f, n);
    EXPECT_EQ(recordNumber(read()), n);
  }
  EXPECT_EQ(rt::ioResult(), 0);
  // A write after reads lands at the position, and the reads see it.
  rt::unchecked::seekRecord(f, 24);
  EXPECT_EQ(recordNumber(read()), 24);
  std::string mine(1280, 'M');
  rt::unchecked::writeRecord(f, mine.data());
  EXPECT_EQ(f.position, 26u * 1280);
  EXPECT_EQ(recordNumber(read()), 26);
  rt::unchecked::seekRecord(f, 25);
  EXPECT_EQ(read(), mine);
  EXPECT_EQ(rt::ioResult(), 0);
  rt::unchecked::close(f);
  EXPECT_EQ(readFile(dir / "FAREA.DAT").substr(25 * 1280, 1280), mine);
}

// A file that another program shortens while it is read: the records up to
// where it now ends are read, and then it is at its end, as when each record
// is read as its turn comes; a record cut in two is a read failure (100).
// What the block already holds when the file is cut is read as it was.
TEST_F(RecordFileTest, FileShortenedWhileReadEndsAfterItsLastRecord) {
  struct Case {
    std::uintmax_t cutTo;
    int records;
    std::uint16_t code;
  } cases[] = {
      {100 * 1280, 100, 0},
      {60 * 1280, 60, 0},
      {100 * 1280 + 640, 100, 100},
      {30 * 1280, 30, 0},
      // Inside the first block, whose whole records are read as they were;
      // record 25, which it holds in part, is past the end now.
      {20 * 1280, 25, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cutTo);
    writeFile(dir / "FAREA.DAT", numberedRecords(120));
    ASSERT_EQ(open(path("FAREA.DAT"), 1280), 0);
    int records = 0;
    std::uint16_t code = 0;
    while (!rt::unchecked::atEnd(f) && code == 0) {
      std::string record = read();
      code = rt::ioResult();
      if (code != 0) break;
      EXPECT_EQ(recordNumber(record), records);
      if (++records == 10) fs::resize_file(dir / "FAREA.DAT", c.cutTo);
    }
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(code, c.code);
    rt::unchecked::close(f);
    EXPECT_EQ(rt::ioResult(), 0);
  }
}

TEST_F(RecordFileTest, CreateEmptiesAnExistingFile) {
  writeFile(dir / "1.MSG", std::string(1000, 'z'));
  rt::assign(f, path("1.MSG"));
  rt::createRecords(f, 190);
  std::string header(190, 'h');
  rt::writeRecord(f, header.data());
  EXPECT_EQ(readFile(dir / "1.MSG"), header);
  rt::close(f);
  EXPECT_EQ(fs::file_size(dir / "1.MSG"), 190u);
}

// The DOS layer's create-new, which record files no longer offer.
TEST_F(RecordFileTest, CreateNewNeverTouchesAFileThatExistsInAnyCase) {
  writeFile(dir / "1.msg", "kept");
  rt::HostFile host;
  EXPECT_EQ(rt::dosOpen(path("1.MSG").c_str(), rt::OpenMode::createExclusive, host), 80);
  EXPECT_EQ(readFile(dir / "1.msg"), "kept");

  ASSERT_EQ(rt::dosOpen(path("2.MSG").c_str(), rt::OpenMode::createExclusive, host), 0);
  std::uint32_t written = 0;
  EXPECT_EQ(rt::dosWrite(host, "abcd", 4, written), 0);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(rt::dosClose(host), 0);
  EXPECT_EQ(readFile(dir / "2.MSG"), "abcd");
}

TEST_F(RecordFileTest, EraseDeletesTheFileInAnyCase) {
  writeFile(dir / "2.msg", "abcd");
  EXPECT_EQ(rt::dosErase(path("2.MSG").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir / "2.msg"));
  EXPECT_EQ(rt::dosErase(path("2.MSG").c_str()), 2);
}

TEST_F(RecordFileTest, OpenFailuresLeaveTheFileClosed) {
  writeFile(dir / "SYSDAT2.DAT", "data");
  fs::permissions(dir / "SYSDAT2.DAT", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(dir / "MWORK");
  struct Case {
    std::string name;
    std::uint16_t code;
  } cases[] = {
      {path("SYSDAT2.DAT"), 5},  // read-only: also for root
      {path("MISSING.DAT"), 2},
      {path("NODIR") + "/FAREA.DAT", 3},
      {path("MWORK"), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open(c.name, 4), c.code);
    EXPECT_FALSE(f.open);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    rt::unchecked::readRecord(f, buffer);
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
    EXPECT_EQ(rt::ioResult(), 103);
  }
  EXPECT_EQ(readFile(dir / "SYSDAT2.DAT"), "data");
}

TEST_F(RecordFileTest, ProbeGives0ForAFileAnd103ForAMissingOne) {
  writeFile(dir / "SYSDAT2.DAT", "data");
  for (const char* name : {"SYSDAT2.DAT", "sysdat2.dat", "MISSING.DAT"}) {
    SCOPED_TRACE(name);
    rt::assign(f, path(name));
    rt::unchecked::openRecords(f, 81);
    rt::unchecked::close(f);
    EXPECT_EQ(rt::ioResult(), name[0] == 'M' ? 103 : 0);
  }
}

TEST_F(RecordFileTest, OperationsOnAClosedFileAre103) {
  rt::assign(f, path("NEVER.DAT"));
  char buffer[4] = {};
  rt::unchecked::readRecord(f, buffer);
  EXPECT_EQ(rt::ioResult(), 103);
  rt::unchecked::writeRecord(f, buffer);
  EXPECT_EQ(rt::ioResult(), 103);
  rt::unchecked::seekRecord(f, 1);
  EXPECT_EQ(rt::ioResult(), 103);
  EXPECT_FALSE(rt::unchecked::atEnd(f));
  EXPECT_EQ(rt::ioResult(), 103);
  EXPECT_FALSE(fs::exists(dir / "NEVER.DAT"));
}

TEST_F(RecordFileTest, SecondCloseIs103AndReplacesThePendingCode) {
  writeFile(dir / "A.DAT", "abcd");
  ASSERT_EQ(open(path("A.DAT"), 4), 0);
  rt::unchecked::close(f);
  EXPECT_EQ(rt::ioResult(), 0);
  rt::setError(100);
  rt::unchecked::close(f);
  EXPECT_EQ(rt::ioResult(), 103);
}

TEST_F(RecordFileTest, OperationsRunWhileACodeIsPending) {
  writeFile(dir / "A.DAT", "abcd");
  rt::setError(106);
  rt::assign(f, path("A.DAT"));
  rt::unchecked::openRecords(f, 2);
  EXPECT_TRUE(f.open);
  EXPECT_EQ(read(), "ab");
  rt::unchecked::writeRecord(f, "CD");
  EXPECT_EQ(rt::pendingError, 106);  // successes leave it as it was
  EXPECT_EQ(readFile(dir / "A.DAT"), "abCD");
  EXPECT_EQ(read(), "xx");  // a failure replaces it
  EXPECT_EQ(rt::ioResult(), 100);
}

TEST_F(RecordFileTest, OpenClosesTheFileThatIsOpen) {
  writeFile(dir / "A.DAT", "aaaabbbb");
  auto openHandles = [] {
#ifdef _WIN32
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
#else
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
#endif
  };
  ASSERT_EQ(open(path("A.DAT"), 4), 0);
  EXPECT_EQ(read(), "aaaa");
  auto before = openHandles();
  for (int i = 0; i < 10; ++i) rt::unchecked::openRecords(f, 4);
  EXPECT_EQ(rt::ioResult(), 0);
  EXPECT_EQ(openHandles(), before);
  EXPECT_EQ(read(), "aaaa");  // at record 0 again
}

TEST_F(RecordFileTest, WriteCutShortIs101) {
  // A full device of the test's own, so that nothing can befall the machine's.
  std::string why = bbstest::makeDeviceNode(dir / "FULL", "full");
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(open(path("FULL"), 190), 0);
  std::string header(190, 'h');
  rt::unchecked::writeRecord(f, header.data());
  EXPECT_EQ(rt::ioResult(), 101);
}

// Empty name: standard input for openRecords, standard output for
// createRecords; close leaves both open.
#ifdef _WIN32
TEST_F(RecordFileTest, EmptyNameUsesTheStandardStreams) {
  writeFile(dir / "IN.DAT", "recordRECORD");
  HANDLE savedIn = GetStdHandle(STD_INPUT_HANDLE), savedOut = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE in =
      CreateFileA(path("IN.DAT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE out =
      CreateFileA(path("OUT.DAT").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  SetStdHandle(STD_INPUT_HANDLE, in);
  SetStdHandle(STD_OUTPUT_HANDLE, out);

  DWORD flags = 0;
  rt::assign(f, "");
  rt::unchecked::openRecords(f, 6);
  std::string first = read(), second = read();
  rt::unchecked::close(f);
  bool inputStaysOpen = GetHandleInformation(in, &flags) != 0;
  rt::unchecked::createRecords(f, 6);
  rt::unchecked::writeRecord(f, "output");
  rt::unchecked::close(f);
  bool outputStaysOpen = GetHandleInformation(out, &flags) != 0;
  std::uint16_t code = rt::ioResult();

  SetStdHandle(STD_INPUT_HANDLE, savedIn);
  SetStdHandle(STD_OUTPUT_HANDLE, savedOut);
  CloseHandle(in);
  CloseHandle(out);
  EXPECT_EQ(first, "record");
  EXPECT_EQ(second, "RECORD");
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(inputStaysOpen);
  EXPECT_TRUE(outputStaysOpen);
  EXPECT_EQ(readFile(dir / "OUT.DAT"), "output");
}
#else
TEST_F(RecordFileTest, EmptyNameUsesTheStandardStreams) {
  writeFile(dir / "IN.DAT", "recordRECORD");
  int savedIn = dup(0), savedOut = dup(1);
  int in = ::open(path("IN.DAT").c_str(), O_RDONLY);
  int out = ::open(path("OUT.DAT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);

  rt::assign(f, "");
  rt::unchecked::openRecords(f, 6);
  std::string first = read(), second = read();
  rt::unchecked::close(f);
  bool inputStaysOpen = fcntl(0, F_GETFD) != -1;
  rt::unchecked::createRecords(f, 6);
  rt::unchecked::writeRecord(f, "output");
  rt::unchecked::close(f);
  bool outputStaysOpen = fcntl(1, F_GETFD) != -1;
  std::uint16_t code = rt::ioResult();

  dup2(savedIn, 0);
  dup2(savedOut, 1);
  for (int fd : {savedIn, savedOut, in, out}) ::close(fd);
  EXPECT_EQ(first, "record");
  EXPECT_EQ(second, "RECORD");
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(inputStaysOpen);
  EXPECT_TRUE(outputStaysOpen);
  EXPECT_EQ(readFile(dir / "OUT.DAT"), "output");
}
#endif

TEST_F(RecordFileTest, AssignKeeps79CharactersUpToAZero) {
  rt::assign(f, std::string(100, 'N'));
  EXPECT_EQ(std::strlen(f.name), 79u);
  rt::assign(f, std::string_view("AB\0CD", 5));
  EXPECT_STREQ(f.name, "AB");
}

TEST_F(RecordFileTest, CheckedFailureEndsTheProgramWithTheCode) {
  rt::assign(f, path("MISSING.DAT"));
  EXPECT_EXIT(rt::openRecords(f, 81), ::testing::ExitedWithCode(2), "");
  writeFile(dir / "SHORT.DAT", "abc");
  EXPECT_EXIT(
      {
        rt::assign(f, path("SHORT.DAT"));
        rt::openRecords(f, 4);
        char buffer[4];
        rt::readRecord(f, buffer);
      },
      ::testing::ExitedWithCode(100), "");
}

}  // namespace

// Files of more than 2 GiB, as a file list or a netmail directory on a large
// disk has them: sparse files, so that they take no room. On a 32-bit host
// these need 64-bit file offsets; without them the files cannot be opened.
// A file stamped after 2038 needs 64-bit times there, or it is not found.
#include <cstdint>
#include <fstream>
#include <string>

#include "bbstest.h"
#include "rt/recordfile.h"
#include "rt/textfile.h"

namespace {

using bbstest::FilePiece;
using bbstest::TempDir;

constexpr std::uint64_t gib = std::uint64_t{1} << 30;

struct LargeFile : ::testing::Test {
  TempDir dir;
  std::string name = (dir / "LARGE.DAT").string();

  void SetUp() override { rt::pendingError = 0; }
  void TearDown() override { rt::pendingError = 0; }
};

// Records beyond 2 GiB: the position past 2^31 bytes reaches the bytes
// there, and the end is found at 3 GiB.
TEST_F(LargeFile, RecordsBeyondTwoGibibytes) {
  constexpr std::uint16_t size = 32768;
  constexpr std::int32_t last = static_cast<std::int32_t>(3 * gib / size) - 1;  // 98303
  constexpr std::int32_t beyond = 70000;  // at 2,293,760,000 bytes
  std::string why = bbstest::makeSparseFile(
      name, 3 * gib,
      {{std::uint64_t{beyond} * size, "beyond 2 GiB"}, {std::uint64_t{last} * size, "last"}});
  if (!why.empty()) GTEST_SKIP() << why;

  rt::RecordFile f;
  rt::assign(f, name);
  rt::openRecords(f, size);
  static char record[size];
  rt::seekRecord(f, beyond);
  EXPECT_FALSE(rt::atEnd(f));
  rt::readRecord(f, record);
  EXPECT_EQ(std::string(record), "beyond 2 GiB");
  rt::seekRecord(f, last);
  EXPECT_FALSE(rt::atEnd(f));
  rt::readRecord(f, record);
  EXPECT_EQ(std::string(record), "last");
  EXPECT_TRUE(rt::atEnd(f));
  rt::close(f);
  EXPECT_EQ(rt::pendingError, 0);
}

// A text file of 5 GiB, beyond 32 bits: read from its start, and appended
// to at its end.
TEST_F(LargeFile, TextFileBeyondFourGibibytes) {
  std::string why = bbstest::makeSparseFile(name, 5 * gib, {{0, "first\r\nsecond\r\n"}});
  if (!why.empty()) GTEST_SKIP() << why;

  rt::TextFile f;
  rt::assign(f, name);
  rt::openRead(f);
  EXPECT_EQ(rt::readLine(f, 255).view(), "first");
  rt::skipLine(f);
  EXPECT_EQ(rt::readChar(f), '\0');  // the hole reads as zero bytes
  rt::close(f);

  rt::openAppend(f);
  rt::writeString(f, "appended");
  rt::writeLineEnd(f);
  rt::close(f);
  EXPECT_EQ(rt::pendingError, 0);
  EXPECT_EQ(bbstest::fs::file_size(name), 5 * gib + 10);
  std::ifstream in(name, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(5 * gib));
  std::string tail(10, '?');
  in.read(tail.data(), 10);
  EXPECT_EQ(tail, "appended\r\n");
}

// 1 January 2040, beyond what a 32-bit time can hold: set by the host's
// touch, whatever this build's time type.
TEST_F(LargeFile, FileStampedAfter2038) {
  std::string late = (dir / "LATE.TXT").string();
  bbstest::writeFile(late, "stamped\r\n");
#ifdef _WIN32
  GTEST_SKIP() << "the tests set file times on POSIX hosts only";
#else
  bbstest::RunResult touched =
      bbstest::runProgram("/usr/bin/touch", {"-d", "2040-01-01 00:00:00 UTC", late});
  if (touched.exitCode != 0) GTEST_SKIP() << "no file times after 2038 here: " << touched.errors;
#endif
  rt::TextFile f;
  rt::assign(f, late);
  rt::unchecked::openRead(f);
  ASSERT_EQ(rt::ioResult(), 0);  // a 32-bit time: 2, as if there were no such file
  EXPECT_EQ(rt::readLine(f, 255).view(), "stamped");
  rt::close(f);
  EXPECT_EQ(rt::pendingError, 0);
}

}  // namespace

// Writing text files: alignment, numbers, fixed-point rounding, buffering.
#include <string>

#include "bbstest.h"
#include "rt/textfile.h"

namespace {

using bbstest::TempDir;

// Checks text output at two levels: the digits formatFixed produces, and the bytes on disk after a
// run of write calls. The disk cases clear rt::pendingError, assign a name, open, write, close and
// read the file back. Clearing comes first because that code is shared by all files and suppresses
// unchecked writes while it is set. Cases that expect an error use rt::unchecked and collect the
// code with ioResult, which also clears it.
std::string fixed(double value, int decimals) {
  // Room for the largest double: 309 digits before the point, a sign, the point and 11 decimals
  // come to 322.
  char text[352];
  int n = rt::formatFixed(value, decimals, text);
  return std::string(text, static_cast<std::size_t>(n));
}

struct FixedCase {
  double value;
  int decimals;
  const char* text;
};

TEST(WriteFixed, DigitStringRounding) {
  // Halves round away from zero (0.25 gives 0.3, -0.25 gives -0.3), and a negative value that
  // rounds to zero keeps its sign.
  const FixedCase cases[] = {
      {0.0, 1, "0.0"},
      {0.04, 1, "0.0"},
      {0.06, 1, "0.1"},
      {9.96, 1, "10.0"},
      {-0.04, 1, "-0.0"},
      {0.25, 1, "0.3"},
      {-0.25, 1, "-0.3"},
      {1000.0, 1, "1000.0"},
      {0.004, 1, "0.0"},
      {0.95, 0, "1"},
      {0.4, 0, "0"},
      {123.456, 2, "123.46"},
      {0.001234, 5, "0.00123"},
      {99.95, 1, "100.0"},
      {3.0, 3, "3.000"},
      {1048560.0 / 1048560.0, 1, "1.0"},
      {346080000.0 / 1048560.0, 1, "330.1"},
      {41943.0 / 1048560.0, 1, "0.0"},
      {2 * (41943.0 / 1048560.0), 1, "0.1"},
      {1.0, 15, "1.00000000000"},                   // decimals above 11 count as 11
      {123456789012345.0, 1, "123456789010000.0"},  // at most 11 significant digits
      {-7.5, 0, "-8"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(fixed(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
  }
}

// Writes with a file on disk and returns its bytes.
template <typename Body>
std::string written(Body body) {
  TempDir dir;
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "OUT.TXT").string());
  rt::create(f);
  body(f);
  // Short output sits in the buffer until here, so reading the file before closing would miss it.
  rt::close(f);
  return bbstest::readFile(dir / "OUT.TXT");
}

TEST(WriteText, AlignmentAndNumbers) {
  std::string bytes = written([](rt::TextFile& f) {
    rt::writeInteger(f, -5, 4);
    rt::writeInteger(f, 100, 2);
    rt::writeInteger(f, INT32_MIN, 0);
    rt::writeString(f, "ab", 4);
    rt::writeString(f, "long", -3);
    rt::writeChar(f, 'x', 3);
    rt::writeChar(f, 'y', 0);
    rt::writeFixed(f, 0.0, 5, 1);
    rt::writeFixed(f, -0.04, 5, 1);
    rt::writeFixed(f, 1000.0, 5, 1);
    rt::writeLineEnd(f);
  });
  // Width pads on the left and never cuts: -5 in 4 gives two blanks, while 100 in 2 runs straight
  // on after it.
  EXPECT_BYTES("  -5100-2147483648  ablong  xy  0.0 -0.01000.0\r\n", bytes);
}

TEST(WriteText, LongTextCrossesBufferWhole) {
  // Longer than the 128-byte buffer and no multiple of it (7 * 128 + 104), so the later writes
  // start in a partly filled buffer.
  std::string text(1000, 'q');
  std::string bytes = written([&](rt::TextFile& f) {
    for (int i = 0; i < 3; ++i) rt::writeString(f, text);
  });
  EXPECT_EQ(bytes, text + text + text);
}

TEST(WriteText, PendingCodeBlocksWritesButNotOpens) {
  TempDir dir;
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "OUT.TXT").string());
  rt::pendingError = 2;
  rt::unchecked::create(f);  // still runs
  EXPECT_EQ(f.mode, rt::FileMode::writing);
  rt::unchecked::writeString(f, "lost");
  rt::unchecked::writeLineEnd(f);
  // Returns the 2 and clears it; otherwise the next write would be dropped like the two above.
  EXPECT_EQ(rt::ioResult(), 2);
  rt::writeString(f, "kept");
  rt::close(f);
  EXPECT_EQ(bbstest::readFile(dir / "OUT.TXT"), "kept");
}

TEST(WriteText, WriteToFileNotOpenForWritingIs105) {
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, "NOWHERE.TXT");
  rt::unchecked::writeString(f, "x");
  EXPECT_EQ(rt::ioResult(), 105);
}

TEST(WriteText, DiskFileIsWrittenOnlyWhenBufferFills) {
  TempDir dir;
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "OUT.TXT").string());
  rt::create(f);
  rt::writeString(f, std::string(100, 'a'));
  EXPECT_EQ(bbstest::readFile(dir / "OUT.TXT").size(), 0u);
  rt::writeString(f, std::string(100, 'b'));
  // Of the 200 bytes, the first 128 (100 a's and 28 b's) went out when the buffer filled; the
  // other 72 wait for close.
  EXPECT_EQ(bbstest::readFile(dir / "OUT.TXT").size(), 128u);
  rt::close(f);
  EXPECT_EQ(bbstest::readFile(dir / "OUT.TXT").size(), 200u);
}

TEST(WriteText, FullDeviceFailsTheWriteWith101) {
  // A full device of the test's own, so that nothing can befall the machine's.
  TempDir dir;
  std::string why = bbstest::makeDeviceNode(dir / "FULL", "full");
  if (!why.empty()) GTEST_SKIP() << why;
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "FULL").string());
  rt::create(f);
  EXPECT_TRUE(f.passOn);  // a character device hands on after every write
  // On a disk file this single byte would stay buffered and the error would surface later; passOn
  // brings it out at the write itself.
  rt::unchecked::writeString(f, "x");
  EXPECT_EQ(rt::ioResult(), 101);
  rt::unchecked::close(f);
  EXPECT_EQ(rt::ioResult(), 0);
}

TEST(WriteText, AppendContinuesAtEndAndMissingFileIs2) {
  TempDir dir;
  bbstest::writeFile(dir / "LOG.TXT", "one\r\n");
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "LOG.TXT").string());
  rt::openAppend(f);
  rt::writeString(f, "two");
  rt::close(f);
  EXPECT_EQ(bbstest::readFile(dir / "LOG.TXT"), "one\r\ntwo");
  rt::assign(f, (dir / "NEW.TXT").string());
  rt::unchecked::openAppend(f);
  EXPECT_EQ(rt::ioResult(), 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "NEW.TXT"));
}

}  // namespace

// Reading text files: line ends, character 26, the physical end, long lines.
#include <cstring>
#include <string>
#include <vector>

#include "bbstest.h"
#include "rt/textfile.h"

namespace {

using bbstest::showControls;
using bbstest::TempDir;

// Runs a script of reads: L readLine(255), l readLine(5), R readString(255),
// C readChar, E atEnd, I readInteger, S skipLine, K skipChars(3). Each gives
// one result. W takes the whole lines at the position (takeWholeLines) up
// to one that begins with R, and gives how many it took.
std::vector<std::string> runScript(const std::string& content, const std::string& script) {
  TempDir dir;
  bbstest::writeFile(dir / "IN.TXT", content);
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "IN.TXT").string());
  rt::unchecked::openRead(f);
  std::vector<std::string> out;
  for (char op : script) {
    switch (op) {
      case 'L':
        out.push_back(showControls(rt::unchecked::readLine(f, 255).view()));
        break;
      case 'l':
        out.push_back(showControls(rt::unchecked::readLine(f, 5).view()));
        break;
      case 'R':
        out.push_back(showControls(rt::unchecked::readString(f, 255).view()));
        break;
      case 'C':
        out.push_back(showControls(std::string(1, rt::unchecked::readChar(f))));
        break;
      case 'E':
        out.push_back(rt::unchecked::atEnd(f) ? "end" : "more");
        break;
      case 'I':
        out.push_back(std::to_string(rt::unchecked::readInteger(f)));
        break;
      case 'S':
        rt::unchecked::skipLine(f);
        out.push_back("-");
        break;
      case 'K':
        rt::unchecked::skipChars(f, 3);
        out.push_back("-");
        break;
      case 'W': {
        int taken = 0;
        rt::takeWholeLines(f, [&taken](const std::uint8_t* line, std::uint32_t length) {
          if (length > 0 && line[0] == 'R') return false;
          ++taken;
          return true;
        });
        out.push_back(std::to_string(taken));
        break;
      }
    }
    if (rt::pendingError != 0) out.back() += "!" + std::to_string(rt::ioResult());
  }
  rt::unchecked::close(f);
  return out;
}

struct ReadCase {
  const char* name;
  std::string content;
  std::string script;
  std::vector<std::string> expected;
};

// Cases show by their names, in test lists and failures alike.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class TextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextRead, Script) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(runScript(c.content, c.script), c.expected);
}

const std::string line300 = std::string(300, 'x');
// takeWholeLines takes no line whose CR is among the last 16 characters.
const std::string tail = std::string(20, 't') + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, TextRead,
    ::testing::Values(
        ReadCase{"CrLf", "ab\r\ncd\r\n", "LLLE", {"ab", "cd", "", "end"}},
        ReadCase{"CrAlone", "ab\rcd", "LLE", {"ab", "cd", "end"}},
        ReadCase{"LfAloneIsOneLine", "ab\ncd\n", "LE", {"ab<LF>cd<LF>", "end"}},
        ReadCase{"CrCrLfIsTwoLineEnds", "a\r\r\nb\r\n", "LLL", {"a", "", "b"}},
        ReadCase{"LfAfterCrOnlyOnce", "a\r\n\nb", "LL", {"a", "<LF>b"}},
        ReadCase{"EndMarkStopsLines",
                 "ab\x1A"
                 "cd\r\n",
                 "LLEC",
                 {"ab", "", "end", "<26>"}},
        ReadCase{"ReadCharPassesEndMark",
                 "a\x1A"
                 "b",
                 "CECCEC",
                 {"a", "end", "<26>", "b", "end", "<26>"}},
        ReadCase{"ReadCharReturnsLineEnds", "a\r\nb", "CCCC", {"a", "<CR>", "<LF>", "b"}},
        ReadCase{"PhysicalEndEveryCall", "x", "LLLCCE", {"x", "", "", "<26>", "<26>", "end"}},
        ReadCase{"EmptyFile", "", "ECLI", {"end", "<26>", "", "0"}},
        ReadCase{"LongLineCut", line300 + "\r\nnext\r\n", "LL", {std::string(255, 'x'), "next"}},
        ReadCase{"MaximumKeepsRest", "abcdefgh\r\nz", "lL", {"abcde", "z"}},
        ReadCase{"ReadStringLeavesLineEnd", "ab\r\ncd", "RRSR", {"ab", "", "-", "cd"}},
        ReadCase{"TabAndZeroAreCharacters", std::string("a\t\0b\r\n", 6), "L", {"a<9><0>b"}},
        ReadCase{"SkipCharsPassesEndMarksAndStopsAtTheEnd",
                 "a\x1A"
                 "bcd",
                 "KCKCE",
                 {"-", "c", "-", "<26>", "end"}},
        ReadCase{"SkipCharsCountsLineEnds", "\r\nabc", "KC", {"-", "b"}},
        ReadCase{"SkipLineStopsBeforeEndMark", "abc\x1A\r\nz", "SEC", {"-", "end", "<26>"}},
        // Lines taken in place end where the reads one by one end them. The
        // first line is read first: until then nothing is in the window, and
        // no LF of the file has been passed over.
        ReadCase{"WholeLinesOnlyAfterAFirstRead", "h\r\nab\r\n" + tail, "WLW", {"0", "h", "1"}},
        ReadCase{"WholeLinesTaken",
                 "h\r\nab\r\n\r\ncd\r\n" + tail,
                 "LWLE",
                 {"h", "3", std::string(20, 't'), "end"}},
        ReadCase{"WholeLinesStopAtARefusedLine",
                 "h\r\nab\r\nRx\r\ncd\r\n" + tail,
                 "LWLW",
                 {"h", "1", "Rx", "1"}},
        ReadCase{"WholeLinesStopAtAControlCharacter",
                 "h\r\nab\r\na\tb\r\n" + tail,
                 "LWLWL",
                 {"h", "1", "a<9>b", "0", std::string(20, 't')}},
        ReadCase{
            "WholeLinesStopAtALoneLf", "h\r\nab\ncd\r\n" + tail, "LWL", {"h", "0", "ab<LF>cd"}},
        ReadCase{"WholeLinesStopAtACrAlone", "h\r\nab\rcd\r\n" + tail, "LWL", {"h", "0", "ab"}},
        ReadCase{"WholeLinesStopAtTheEndMark",
                 "h\r\nab\r\n\x1A" + tail,
                 "LWEC",
                 {"h", "1", "end", "<26>"}},
        ReadCase{"WholeLinesNotNearTheEnd", "h\r\nab\r\ncd\r\n", "LWL", {"h", "0", "ab"}},
        // After a CR read alone the next read starts at its LF, an
        // ordinary character there: the line it starts ends at the next CR.
        ReadCase{"SkipLineFromTheLfOfACrLf",
                 "h\r\nab\r\ncd\r\nef\r\n" + tail,
                 "LRCSL",
                 {"h", "ab", "<CR>", "-", "ef"}},
        ReadCase{"WholeLinesNotFromTheLfOfACrLf",
                 "h\r\nab\r\ncd\r\nef\r\n" + tail,
                 "LRCWLW",
                 {"h", "ab", "<CR>", "0", "<LF>cd", "1"}},
        ReadCase{"WholeLinesStopAtACrCrLf",
                 "h\r\nab\r\r\ncd\r\n" + tail,
                 "LWLLL",
                 {"h", "0", "ab", "", "cd"}},
        // A line that ends in the window's second 64 characters, with the
        // next CR LF in its third: skipLine stops at the first.
        ReadCase{"SkipLineInTheSecondGroupOf64",
                 "h\r\n" + std::string(70, 'x') + "\r\n" + std::string(60, 'y') + "\r\n" +
                     std::string(13, 'z'),
                 "LLLL",
                 {"h", std::string(70, 'x'), std::string(60, 'y'), std::string(13, 'z')}},
        // With both kinds of LF recorded, an LF after a CR LF whose LF ends
        // the first 64 characters: no CR comes right before it, so it stops
        // the lines taken in place. (The second 64 are whole, and marked as
        // the first: 131 characters.)
        ReadCase{"WholeLinesStopAtALoneLfOpeningTheSecondGroupOf64",
                 "h\ni\r\n" + std::string(57, 'c') + "\r\n\ndd\r\n" + std::string(60, 't') + "\r\n",
                 "LWLL",
                 {"h<LF>i", "1", "<LF>dd", std::string(60, 't')}},
        ReadCase{"LinesAcrossBufferRefills",
                 std::string(127, 'a') + "\r\n" + std::string(200, 'b') + "\r\nc",
                 "LLL",
                 {std::string(127, 'a'), std::string(200, 'b'), "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextReadState, ReadCharArrayStoresZeroByte) {
  TempDir dir;
  bbstest::writeFile(dir / "IN.TXT", "John Smith\r\nrest");
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "IN.TXT").string());
  rt::openRead(f);
  char buffer[8];
  std::memset(buffer, 'z', sizeof buffer);
  rt::readCharArray(f, buffer, 4);
  EXPECT_EQ(std::string(buffer, 5), std::string("John\0", 5));
  rt::readCharArray(f, buffer, 0);
  EXPECT_EQ(buffer[0], '\0');
  rt::close(f);
}

TEST(TextReadState, ReadsWhileCodePendingYieldEmptyValues) {
  TempDir dir;
  bbstest::writeFile(dir / "IN.TXT", "12 abc\r\n");
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "IN.TXT").string());
  rt::openRead(f);
  rt::pendingError = 2;
  EXPECT_EQ(rt::unchecked::readLine(f, 255).length, 0);
  EXPECT_EQ(rt::unchecked::readChar(f), 26);
  EXPECT_EQ(rt::unchecked::readInteger(f), 0);
  EXPECT_TRUE(rt::unchecked::atEnd(f));
  EXPECT_EQ(rt::ioResult(), 2);
  // Nothing was consumed.
  EXPECT_EQ(rt::readInteger(f), 12);
  rt::close(f);
}

// A file on disk whose last read came short where it ended at the open is
// at its physical end without another read; the read after that asks the
// host again, so that text another program adds later is still read. One
// that grew before it was read through is read to its new end.
TEST(TextReadState, PhysicalEndAfterAShortReadAndTextAddedLater) {
  TempDir dir;
  bbstest::writeFile(dir / "IN.TXT", "one\r\n");
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "IN.TXT").string());
  rt::openRead(f);
  EXPECT_EQ(rt::readLine(f, 255).view(), "one");
  EXPECT_TRUE(rt::atEnd(f));
  EXPECT_TRUE(rt::atPhysicalEnd(f));
  bbstest::writeFile(dir / "IN.TXT", "one\r\ntwo\r\n");  // lengthened in place
  EXPECT_FALSE(rt::atEnd(f));
  EXPECT_EQ(rt::readLine(f, 255).view(), "two");
  EXPECT_TRUE(rt::atEnd(f));
  rt::close(f);

  std::string big(100000, 'x');
  bbstest::writeFile(dir / "IN.TXT", big);
  rt::openRead(f);
  EXPECT_EQ(rt::readChar(f), 'x');
  bbstest::writeFile(dir / "IN.TXT", big + "\r\nend");
  EXPECT_EQ(rt::readLine(f, 255).length, 255);
  EXPECT_EQ(rt::readLine(f, 255).view(), "end");
  EXPECT_TRUE(rt::atEnd(f));
  EXPECT_EQ(rt::ioResult(), 0);
  rt::close(f);
}

TEST(TextReadState, ReadOfFileNotOpenForReadingIs104) {
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, "NOWHERE.TXT");
  EXPECT_EQ(rt::unchecked::readLine(f, 255).length, 0);
  EXPECT_EQ(rt::ioResult(), 104);
  EXPECT_TRUE(rt::unchecked::atEnd(f));
  EXPECT_EQ(rt::ioResult(), 104);
  EXPECT_TRUE(rt::unchecked::atPhysicalEnd(f));
  EXPECT_EQ(rt::ioResult(), 104);
}

// Standard input as a file that must be a disk file: refused with 12, and
// the text file that held it is closed, as after any failed open.
TEST(TextReadState, StandardInputRefusedAsADiskFileIsClosed) {
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, "");
  rt::unchecked::openRead(f);
  ASSERT_EQ(rt::ioResult(), 0);
  rt::unchecked::openReadFile(f);
  EXPECT_EQ(rt::ioResult(), 12);
  EXPECT_EQ(f.mode, rt::FileMode::closed);
}

}  // namespace

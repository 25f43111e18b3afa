// Line ends: the DOS rule and DOS_LINE_ENDS=any, the record of the line ends
// that reads passed over, and the warning about an LF without a CR.
#include <algorithm>
#include <string>
#include <vector>

#include "bbstest.h"
#include "rt/dosfile.h"
#include "rt/textfile.h"

namespace {

using bbstest::showControls;
using bbstest::TempDir;
using rt::LineEndRule;

struct Outcome {
  std::vector<std::string> results;
  bool crLf = false;
  bool loneLf = false;
  std::string errors;  // standard error during the reads
};

// L readLine(255), l readLine(5), R readString(255), C readChar, E atEnd,
// I readInteger, S skipLine, K skipChars(3), N readLine(255) of which only
// the length is shown.
Outcome runScript(const std::string& content, const std::string& script, LineEndRule rule) {
  TempDir dir;
  bbstest::writeFile(dir / "IN.TXT", content);
  rt::setLineEndRule(rule);
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "IN.TXT").string());
  testing::internal::CaptureStderr();
  rt::unchecked::openRead(f);
  Outcome out;
  for (char op : script) {
    switch (op) {
      case 'L':
        out.results.push_back(showControls(rt::unchecked::readLine(f, 255).view()));
        break;
      case 'N':
        out.results.push_back(std::to_string(rt::unchecked::readLine(f, 255).length));
        break;
      case 'l':
        out.results.push_back(showControls(rt::unchecked::readLine(f, 5).view()));
        break;
      case 'R':
        out.results.push_back(showControls(rt::unchecked::readString(f, 255).view()));
        break;
      case 'C':
        out.results.push_back(showControls(std::string(1, rt::unchecked::readChar(f))));
        break;
      case 'E':
        out.results.push_back(rt::unchecked::atEnd(f) ? "end" : "more");
        break;
      case 'I':
        out.results.push_back(std::to_string(rt::unchecked::readInteger(f)));
        break;
      case 'S':
        rt::unchecked::skipLine(f);
        out.results.push_back("-");
        break;
      case 'K':
        rt::unchecked::skipChars(f, 3);
        out.results.push_back("-");
        break;
    }
  }
  rt::unchecked::close(f);
  out.errors = testing::internal::GetCapturedStderr();
  out.crLf = f.lineEnds.crLf;
  out.loneLf = f.lineEnds.loneLf;
  rt::setLineEndRule(LineEndRule::dos);
  rt::pendingError = 0;
  return out;
}

struct LineEndCase {
  const char* name;
  LineEndRule rule;
  std::string content;
  std::string script;
  std::vector<std::string> expected;
  bool crLf, loneLf;  // the record after the reads
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr LineEndRule dos = LineEndRule::dos;
constexpr LineEndRule any = LineEndRule::any;
const std::string block(65535, 'x');  // one short of the 64 KB read-ahead block

const LineEndCase lineEndCases[] = {
    // The DOS rule: an LF without a CR is an ordinary character.
    {"DosCrLf", dos, "a\r\nb\r\n", "LLE", {"a", "b", "end"}, true, false},
    {"DosLfOnlyIsOneLine", dos, "a\nb\n", "LE", {"a<LF>b<LF>", "end"}, false, true},
    {"DosMixed", dos, "a\r\nb\nc", "LL", {"a", "b<LF>c"}, true, true},
    {"DosCrAloneIsNeither", dos, "a\rb\r", "LLE", {"a", "b", "end"}, false, false},
    {"DosLfFirstInFileIsLone", dos, "\nx", "CC", {"<LF>", "x"}, false, true},
    {"DosUnreadLfIsNotSeen", dos, "a\r\nb\nc", "L", {"a"}, true, false},
    {"DosReadIntegerPassesLf", dos, "12\n\n34", "II", {"12", "34"}, false, true},
    {"DosSkipCharsPassesLf", dos, "ab\ncd", "KC", {"-", "c"}, false, true},
    {"DosReadCharAfterCrIsCrLf", dos, "a\r\nb", "CCC", {"a", "<CR>", "<LF>"}, true, false},
    {"DosCrLfAcrossTheBlock", dos, block + "\r\ny\r\n", "NL", {"255", "y"}, true, false},
    {"DosLfAtTheBlockEndIsLone", dos, block + "\ny\r\n", "NL", {"255", ""}, true, true},
    {"DosLfFirstInSecondBlock", dos, block + "x\ny", "SC", {"-", "<26>"}, false, true},
    // A lone LF seen first, then a CR LF split by the block: the LF that
    // opens the second block is the CR LF looked for, not the one after it.
    {"DosCrLfSplitByTheBlockAfterALoneLf",
     dos,
     "a\n" + std::string(65533, 'x') + "\r\nb\r\n",
     "N",
     {"255"},
     true,
     true},
    // The same with no other LF of the kind looked for in the second block:
    // only the LF (or CR LF) that opens it tells that it holds that kind.
    {"DosCrLfSplitByTheBlockIsTheSecondsOnlyOne",
     dos,
     "a\n" + std::string(65533, 'x') + "\r\n" + std::string(70, 'y'),
     "NL",
     {"255", std::string(70, 'y')},
     true,
     true},
    {"DosCrLfOpeningTheSecondBlockIsItsOnlyOne",
     dos,
     "a\n" + std::string(65534, 'x') + "\r\n" + std::string(70, 'y'),
     "NL",
     {"255", std::string(70, 'y')},
     true,
     true},
    // A CR LF recorded, then a lone LF opening the second block and another
    // one later: the reads pass the first only, which is recorded.
    {"DosLoneLfOpeningTheSecondBlockIsRecorded",
     dos,
     "a\r\n" + std::string(65533, 'x') + "\nb\r\nc\n",
     "LN",
     {"a", "255"},
     true,
     true},
    // A window of 65 characters: the one of the last, unfinished group of 64
    // is an LF, whose kind is found there too.
    {"DosLoneLfLastOfAWindowOf65",
     dos,
     "a\r\n" + std::string(61, 'x') + "\n",
     "LL",
     {"a", std::string(61, 'x') + "<LF>"},
     true,
     true},
    // DOS_LINE_ENDS=any: a lone LF comes in as CR LF, and is recorded as one.
    {"AnyLfOnly", any, "a\nb\n", "LLE", {"a", "b", "end"}, true, false},
    {"AnyMixed", any, "a\r\nb\nc\rd", "LLLL", {"a", "b", "c", "d"}, true, false},
    {"AnyLfThenCrLfIsTwoLines", any, "a\n\r\nb", "LLL", {"a", "", "b"}, true, false},
    {"AnyReadCharSeesCrThenLf", any, "a\nb", "RCCR", {"a", "<CR>", "<LF>", "b"}, true, false},
    {"AnyReadStringAfterTheCrHoldsTheLf", any, "a\nb", "RCR", {"a", "<CR>", "<LF>b"}, true, false},
    {"AnyMaximumKeepsRestOfLine", any, "abcdefg\nxy\n", "lL", {"abcde", "xy"}, true, false},
    {"AnyEndMarkStillEnds",
     any,
     "a\n\x1a"
     "b\n",
     "LLE",
     {"a", "", "end"},
     true,
     false},
    {"AnyCrStillEnds", any, "a\rb", "LL", {"a", "b"}, false, false},
    {"AnyLfFirstInSecondBlock", any, block + "x\ny\n", "NLE", {"255", "y", "end"}, true, false},
    {"AnyReadIntegerUnchanged", any, "\n-7\n", "IL", {"-7", ""}, true, false},
    // The name column of a list: 14 characters, of which the line end is
    // two as in the CR LF twin, so the size is read from "M 5": 0 (106).
    {"AnySkipCharsCountsTheAddedCr",
     any,
     "\nABCDEFGHIJKLM 5\n",
     "CKKKKI",
     {"<CR>", "-", "-", "-", "-", "0"},
     true,
     false},
    {"AnyCrLfSplitByTheBlockGetsNoSecondCr",
     any,
     block + "\r\ny\n",
     "NLE",
     {"255", "y", "end"},
     true,
     false},
};

class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, ResultsAndRecord) {
  const LineEndCase& c = GetParam();
  Outcome out = runScript(c.content, c.script, c.rule);
  EXPECT_EQ(out.results, c.expected);
  EXPECT_EQ(out.crLf, c.crLf);
  EXPECT_EQ(out.loneLf, c.loneLf);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineEnds, ::testing::ValuesIn(lineEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Under DOS_LINE_ENDS=any every read gives what it gives on the CR LF twin
// under the DOS rule: the same results, one script after another.
std::string crLfTwin(const std::string& text) {
  std::string twin;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) twin += '\r';
    twin += text[i];
  }
  return twin;
}

TEST(LineEndsAny, EveryReadEqualsTheCrLfTwins) {
  const std::string texts[] = {
      "\nABCDEFGHIJKLM 5\n",
      "a\nb\r\nc\rd\n\n",
      "\n\n\n12\n-3\n",
      "x\r",
      "\n",
      "\r\n\n\r\r\n",
      block + "\n\n" + "z\n",
      "abc\n\x1a\nq\n",
      std::string(200, '\n'),
  };
  const std::string scripts[] = {"LLLLLL", "CCCCCCCCCCCC", "KKKKI", "ISIEL",
                                 "RCRCRS", "CKKKKIS",      "NNNLE", "lllll"};
  for (const std::string& text : texts) {
    for (const std::string& script : scripts) {
      Outcome lf = runScript(text, script, any);
      Outcome twin = runScript(crLfTwin(text), script, dos);
      EXPECT_EQ(lf.results, twin.results) << showControls(text.substr(0, 40)) << " " << script;
      EXPECT_EQ(lf.errors, "");
    }
  }
}

TEST(LineEndWarning, OnceForTheFirstLoneLfUnderTheDosRule) {
  Outcome out = runScript("a\nb\nc\r\nd\n", "LLLL", dos);
  // The name is a host path here (no drive letter), so both halves show it.
  ASSERT_NE(out.errors.find(" has LF line ends; DOS text needs CR LF (or set DOS_LINE_ENDS=any)\n"),
            std::string::npos)
      << out.errors;
  EXPECT_EQ(out.errors.find("warning"), out.errors.rfind("warning")) << out.errors;
  EXPECT_EQ(std::count(out.errors.begin(), out.errors.end(), '\n'), 1);
}

TEST(LineEndWarning, NoneForCrLfTextOrUnderAny) {
  EXPECT_EQ(runScript("a\r\nb\r\n", "LLL", dos).errors, "");
  EXPECT_EQ(runScript("a\nb\n", "LLL", any).errors, "");
  EXPECT_EQ(runScript("a\rb\n", "L", dos).errors, "");  // the LF was not read
}

TEST(LineEndWarning, OncePerFileHoweverOftenItIsRead) {
  TempDir dir;
  bbstest::writeFile(dir / "DROP.SYS", "1\nJANE\n");
  std::string name = (dir / "DROP.SYS").string();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    rt::TextFile f;
    rt::assign(f, name);
    rt::openRead(f);
    rt::skipLine(f);
    EXPECT_TRUE(f.lineEnds.loneLf);
    rt::close(f);
  }
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  // The host path as the layer spells it (on Windows "/" follows the drive's
  // own directory).
  char host[4096];
  ASSERT_EQ(rt::dosHostPath(name.c_str(), host, sizeof host), 0);
  EXPECT_NE(errors.find("warning: " + name + " (" + host + ") has LF line ends"), std::string::npos)
      << errors;
}

// Both opens for reading: openRead and openReadFile.
TEST(LineEndWarning, RecordStartsOverAtEveryOpen) {
  for (void (*open)(rt::TextFile&, rt::Site) : {&rt::openRead, &rt::openReadFile}) {
    TempDir dir;
    bbstest::writeFile(dir / "A.TXT", "a\r\nb\n");
    rt::TextFile f;
    rt::assign(f, (dir / "A.TXT").string());
    testing::internal::CaptureStderr();
    open(f, rt::Site::current());
    rt::skipLine(f);
    rt::skipLine(f);
    EXPECT_TRUE(f.lineEnds.crLf && f.lineEnds.loneLf);
    rt::close(f);
    open(f, rt::Site::current());
    EXPECT_FALSE(f.lineEnds.crLf || f.lineEnds.loneLf);
    (void)rt::readLine(f, 255);  // for the line end it passes over
    EXPECT_TRUE(f.lineEnds.crLf);
    EXPECT_FALSE(f.lineEnds.loneLf);
    rt::close(f);
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace

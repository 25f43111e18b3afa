// Text written on the Linux side: each input of quorvel with LF line ends
// instead of CR LF, read by the DOS rule (a warning, and the results of a
// lone LF read as a character) and under DOS_LINE_ENDS=any (exactly the
// results of the CR LF twin).
#include <algorithm>
#include <string>
#include <vector>

#include "bbstree.h"

namespace quorveltest {
namespace {

std::string lfOnly(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

const std::string controlText = "C:\\BBS\\\r\nNODE 1\r\n\r\n@X0F@CLS@\r\n";
const std::string dropText = "1\r\nJANE CALLER\r\nPORTLAND, OR\r\n10\r\n";
const std::string listText = " Uploads of the week\r\n" + listEntry("A.ZIP", 1048560) + blanks(32) +
                             "a continuation line\r\n" + listEntry("B.ZIP", 524280);

// The tree of every case: one area at level 5 with a list of two files; the
// caller has level 10.
struct Tree {
  Bbs bbs;
  explicit Tree(const std::string& lfFile = "") {
    auto text = [&](const std::string& which, const std::string& crLf) {
      return which == lfFile ? lfOnly(crLf) : crLf;
    };
    bbs.writeControl(text("control", controlText));
    bbs.writeDrop(text("drop", dropText));
    bbs.setAreas({{5, 0, "Uploads", "C:\\FILES\\FILES.BBS"}});
    bbs.writeList("FILES/FILES.BBS", text("list", listText));
  }
  bbstest::RunResult run(const std::string& setting, bool controlOnStandardInput) const {
    bbstest::RunOptions o = bbs.options();
    if (setting.empty()) {
      o.removeEnvironment.push_back("DOS_LINE_ENDS");
    } else {
      o.extraEnvironment.push_back("DOS_LINE_ENDS=" + setting);
    }
    std::vector<std::string> arguments = {"QUORVEL.CTL"};
    if (controlOnStandardInput) {
      o.standardInput = bbstest::readFile(bbs.dir / "QUORVEL.CTL");
      arguments.clear();
    }
    return bbstest::runProgram(QUORVEL_EXE, arguments, o);
  }
};

struct Twin {
  const char* name;
  const char* file;      // which file of the tree has LF line ends
  const char* dosName;   // the name in the warning, as quorvel used it
  const char* hostPath;  // under the tree, or as given (relative to the working directory)
  bool underTree;
  bool standardInput;
};

void PrintTo(const Twin& c, std::ostream* os) {
  *os << c.name;
}

const Twin twins[] = {
    {"DropFile", "drop", "C:\\BBS\\VARNIK.SYS", "BBS/VARNIK.SYS", true, false},
    {"FileList", "list", "C:\\FILES\\FILES.BBS", "FILES/FILES.BBS", true, false},
    {"ControlFile", "control", "QUORVEL.CTL", "QUORVEL.CTL", false, false},
    {"ControlFileOnStandardInput", "control", "", "", false, true},
};

class LfTwin : public ::testing::TestWithParam<Twin> {};

TEST_P(LfTwin, WarnsByTheDosRuleAndMatchesItsCrLfTwinUnderAny) {
  const Twin& c = GetParam();
  Tree reference;
  bbstest::RunResult expected = reference.run("", c.standardInput);
  ASSERT_EQ(expected.exitCode, 0) << expected.output;
  EXPECT_EQ(expected.errors, "");
  std::string expectedDisplay = reference.bbs.display();
  ASSERT_NE(expectedDisplay.find("   2      1.5"), std::string::npos) << expectedDisplay;

  // The DOS rule: a lone LF is a character; one warning names the file.
  {
    Tree tree(c.file);
    bbstest::RunResult r = tree.run("", c.standardInput);
    std::string named =
        c.standardInput
            ? std::string("standard input")
            : std::string(c.dosName) + " (" +
                  (c.underTree ? (tree.bbs.dir.path / c.hostPath).make_preferred().string()
                               : std::string(c.hostPath)) +
                  ")";
    std::string warning = "quorvel: warning: " + named +
                          " has LF line ends; DOS text needs CR LF (or set DOS_LINE_ENDS=any)\n";
    std::size_t at = r.errors.find(warning);
    EXPECT_NE(at, std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find(warning, at + 1), std::string::npos) << "twice: " << r.errors;
    bool exists = bbstest::fs::exists(tree.bbs.displayFile());
    EXPECT_FALSE(r.exitCode == 0 && exists && tree.bbs.display() == expectedDisplay)
        << "an LF-only " << c.file << " read by the DOS rule gave the CR LF results";
  }
  // DOS_LINE_ENDS=any: the results of the CR LF twin, and not a word.
  {
    Tree tree(c.file);
    bbstest::RunResult r = tree.run("any", c.standardInput);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, expected.output);
    EXPECT_EQ(r.errors, "");
    EXPECT_BYTES(expectedDisplay, tree.bbs.display());
  }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, LfTwin, ::testing::ValuesIn(twins),
                         [](const auto& info) { return std::string(info.param.name); });

// The text written is CR LF whatever the setting.
TEST(LineEnds, WritingIsCrLfUnderAny) {
  Tree tree("list");
  bbstest::RunResult r = tree.run("any", false);
  ASSERT_EQ(r.exitCode, 0);
  std::string display = tree.bbs.display();
  std::size_t lfs = std::count(display.begin(), display.end(), '\n');
  EXPECT_EQ(lfs, 4u);                                       // header, header, the row, the rule
  EXPECT_EQ(lfOnly(display).size() + lfs, display.size());  // each after a CR
}

// Values of DOS_LINE_ENDS: the two words in any case; anything else gets one
// warning line and the DOS rule.
TEST(LineEnds, SettingValues) {
  struct Case {
    std::string value;
    bool lfEndsLine;
    bool warned;
  };
  const Case cases[] = {{"dos", false, false}, {"DOS", false, false},  {"any", true, false},
                        {"Any", true, false},  {"bogus", false, true}, {"anyway", false, true},
                        {" any", false, true}};
  Tree reference;
  std::string expectedDisplay = (reference.run("", false), reference.bbs.display());
  for (const Case& c : cases) {
    SCOPED_TRACE("DOS_LINE_ENDS=" + c.value);
    Tree tree("drop");
    bbstest::RunResult r = tree.run(c.value, false);
    std::string settingWarning = "quorvel: warning: DOS_LINE_ENDS=" + c.value +
                                 " is not a valid setting (accepted: dos, any); using dos\n";
    EXPECT_EQ(r.errors.find(settingWarning) != std::string::npos, c.warned) << r.errors;
    EXPECT_EQ(r.errors.find("has LF line ends") != std::string::npos, !c.lfEndsLine) << r.errors;
    EXPECT_EQ(tree.bbs.display() == expectedDisplay, c.lfEndsLine);
  }
  // A bad value on clean CR LF input: that one line, and the usual results.
  Tree tree;
  bbstest::RunResult r = tree.run("bogus", false);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errors,
            "quorvel: warning: DOS_LINE_ENDS=bogus is not a valid setting (accepted: dos, any); "
            "using dos\n");
  EXPECT_BYTES(expectedDisplay, tree.bbs.display());
}

// Each list is a file of its own: two LF-only lists, two warnings.
TEST(LineEnds, OneWarningPerList) {
  Tree tree;
  tree.bbs.setAreas({{5, 0, "One", "C:\\FILES\\ONE.BBS"}, {5, 0, "Two", "C:\\FILES\\TWO.BBS"}});
  tree.bbs.writeList("FILES/ONE.BBS", lfOnly(listText));
  tree.bbs.writeList("FILES/TWO.BBS", lfOnly(listText));
  bbstest::RunResult r = tree.run("", false);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.errors.find("C:\\FILES\\ONE.BBS ("), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("C:\\FILES\\TWO.BBS ("), std::string::npos) << r.errors;
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 2) << r.errors;
}

// The run remembers 64 files warned about: 65 LF-only lists, then the first
// and the 65th again. The first is not warned about twice; the 65th is.
TEST(LineEnds, SixtyFourFilesAreRemembered) {
  Tree tree;
  std::vector<bbstest::Area> areas;
  for (int n = 1; n <= 65; ++n) {
    std::string name = "L" + std::to_string(n) + ".BBS";
    areas.push_back({5, 0, "Area", "C:\\FILES\\" + name});
    tree.bbs.writeList("FILES/" + name, lfOnly(listText));
  }
  std::vector<bbstest::Area> again = {areas[0], areas[64]};
  areas.insert(areas.end(), again.begin(), again.end());
  tree.bbs.setAreas(areas);
  bbstest::RunResult r = tree.run("", false);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 66) << r.errors;
  auto warnings = [&r](const std::string& name) {
    std::string line = "quorvel: warning: C:\\FILES\\" + name + " (";
    int n = 0;
    for (std::size_t at = r.errors.find(line); at != std::string::npos;
         at = r.errors.find(line, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(warnings("L1.BBS"), 1);
  EXPECT_EQ(warnings("L64.BBS"), 1);
  EXPECT_EQ(warnings("L65.BBS"), 2);
}

}  // namespace
}  // namespace quorveltest

namespace quorveltest {
namespace {

// The CR LF twin of an LF text: a CR before every LF that follows none.
std::string crLfTwin(const std::string& text) {
  std::string twin;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) twin += '\r';
    twin += text[i];
  }
  return twin;
}

// Inputs written with LF line ends (a lone CR or a 26 may stand among them);
// each is run as it is under DOS_LINE_ENDS=any and as its CR LF twin.
struct TwinInputs {
  const char* name;
  std::string control;
  std::string drop;
  std::string list;
};

void PrintTo(const TwinInputs& c, std::ostream* os) {
  *os << c.name;
}

const std::string goodControl = "C:\\BBS\\\nNODE 1\n\n@X0F@CLS@\n";
const std::string goodDrop = "1\nJANE CALLER\nPORTLAND, OR\n10\n";

const TwinInputs twinInputs[] = {
    // A line end inside the 14-character name column counts two characters.
    {"LineEndInTheNameColumn", goodControl, goodDrop, "\nABCDEFGHIJKLM 5\n"},
    {"EmptyLineThenEntry", goodControl, goodDrop, "\nA.ZIP       1048560 03-12-95\nB 7\n"},
    {"ShortEntries", goodControl, goodDrop, "A\nB\nC\nD\nE\nF\nG 12\n"},
    {"BlankLedLinesAndEndMark", goodControl, goodDrop,
     " header\nA.ZIP         100\n\x1a"
     "B.ZIP         200\n"},
    {"LoneCrAmongLfs", goodControl, goodDrop, "A.ZIP         10\rB.ZIP         20\n\n"},
    {"NoLineEndAtTheEnd", goodControl, goodDrop, "A.ZIP         10\nB.ZIP         20"},
    {"EmptyDropLines", goodControl, "\n\n\n\n", "A.ZIP         10\n"},
    {"DropLevelOnLineFive", goodControl, "1\nJANE\n\nOR\n10\n", "A.ZIP         10\n"},
    {"ControlWithEmptyFourthLine", "C:\\BBS\\\n\n\n\n", goodDrop, "A.ZIP         10\n"},
    {"ControlWithoutDropDirectoryLineEnd", "C:\\BBS\\", goodDrop, "A.ZIP         10\n"},
    {"EmptyControl", "\n", goodDrop, "A.ZIP         10\n"},
};

bbstest::RunResult runTwin(const Bbs& bbs, bool any) {
  bbstest::RunOptions o = bbs.options();
  if (any) {
    o.extraEnvironment.push_back("DOS_LINE_ENDS=any");
  } else {
    o.removeEnvironment.push_back("DOS_LINE_ENDS");
  }
  return bbstest::runProgram(QUORVEL_EXE, {"QUORVEL.CTL"}, o);
}

void writeInputs(Bbs& bbs, const TwinInputs& c, bool twin) {
  auto text = [twin](const std::string& t) { return twin ? crLfTwin(t) : t; };
  bbs.writeControl(text(c.control));
  bbs.writeDrop(text(c.drop));
  bbs.setAreas({{5, 0, "Uploads", "C:\\FILES\\FILES.BBS"}});
  bbs.writeList("FILES/FILES.BBS", text(c.list));
}

class CrLfTwins : public ::testing::TestWithParam<TwinInputs> {};

TEST_P(CrLfTwins, LfTextUnderAnyGivesExactlyTheTwinsRun) {
  Bbs lf, twin;
  writeInputs(lf, GetParam(), false);
  writeInputs(twin, GetParam(), true);
  bbstest::RunResult expected = runTwin(twin, false);
  bbstest::RunResult r = runTwin(lf, true);
  EXPECT_EQ(r.exitCode, expected.exitCode) << r.output;
  EXPECT_BYTES(expected.output, r.output);
  // The lines on standard error too, but for the trees' own directories.
  auto errors = [](const Bbs& bbs, std::string text) {
    std::string dir = bbs.dir.path.string();
    for (std::size_t at; (at = text.find(dir)) != std::string::npos;)
      text.replace(at, dir.size(), "DIR");
    return text;
  };
  EXPECT_EQ(errors(lf, r.errors), errors(twin, expected.errors));
  bool made = bbstest::fs::exists(twin.displayFile());
  ASSERT_EQ(bbstest::fs::exists(lf.displayFile()), made);
  if (made) EXPECT_BYTES(twin.display(), lf.display());
}

INSTANTIATE_TEST_SUITE_P(LineEnds, CrLfTwins, ::testing::ValuesIn(twinInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// The example: the twin ends with 106, and so does the LF text.
TEST(CrLfTwins, LineEndInTheNameColumnEndsWith106Both) {
  Bbs lf;
  writeInputs(lf, twinInputs[0], false);
  bbstest::RunResult r = runTwin(lf, true);
  EXPECT_EQ(r.exitCode, 106) << r.output;
}

}  // namespace
}  // namespace quorveltest

#include "terminal.h"

namespace quorveltest {
namespace {

// The control file typed on a terminal: Enter ends each line (the terminal
// hands on an LF), and Ctrl-D at the start of a line ends the input, so the
// run goes on with an empty fourth line, whatever DOS_LINE_ENDS says.
TEST(TerminalInput, EnterEndsTheLineAndCtrlDTheInput) {
#ifdef _WIN32
  GTEST_SKIP() << "a pseudo-terminal is a POSIX test";
#else
  Bbs reference;
  ASSERT_EQ(reference.run().exitCode, 0);
  for (const char* setting : {"dos", "any"}) {
    SCOPED_TRACE(setting);
    Bbs bbs;
    terminal::PtyOptions options;
    options.workingDirectory = bbs.dir.path.string();
    options.environment = {"DOS_DRIVE_C=" + bbs.dir.path.string(),
                           std::string("DOS_LINE_ENDS=") + setting};
    options.typed = "C:\\BBS\\\rNODE 1\r\r\x04";
    terminal::PtyResult r = terminal::runOnPty(QUORVEL_EXE, {}, options);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("has LF line ends"), std::string::npos) << r.output;
    EXPECT_BYTES(reference.display(), bbs.display());
  }
#endif
}

}  // namespace
}  // namespace quorveltest

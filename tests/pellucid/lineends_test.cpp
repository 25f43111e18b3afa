// Text written on the Linux side: pellucid's configuration and fax log with
// LF line ends instead of CR LF, read by the DOS rule (a warning, and a lone
// LF read as a character) and under DOS_LINE_ENDS=any (exactly the message
// of the CR LF twin).
#include <string>

#include "pellucidtest.h"

namespace {

using namespace pellucidtest;

std::string lfOnly(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

RunResult runWith(NoticeTree& tree, const std::string& setting) {
  RunOptions options;
  if (setting.empty()) {
    options.removeEnvironment.push_back("DOS_LINE_ENDS");
  } else {
    options.extraEnvironment.push_back("DOS_LINE_ENDS=" + setting);
  }
  return tree.run(options);
}

// The names are relative, so the host path is the name as well.
std::string warningFor(const std::string& dosName) {
  return "pellucid: warning: " + dosName + " (" + dosName +
         ") has LF line ends; DOS text needs CR LF (or set DOS_LINE_ENDS=any)\n";
}

struct Twin {
  const char* name;
  bool config;  // the configuration has LF line ends, else the fax log
  const char* dosName;
};

void PrintTo(const Twin& c, std::ostream* os) {
  *os << c.name;
}

const Twin twins[] = {{"NoticeConfiguration", true, "NOTICE.CFG"}, {"FaxLog", false, "FAX.LOG"}};

class LfTwin : public ::testing::TestWithParam<Twin> {};

TEST_P(LfTwin, WarnsByTheDosRuleAndMatchesItsCrLfTwinUnderAny) {
  const Twin& c = GetParam();
  std::string expected = standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK");
  {
    NoticeTree tree;
    RunResult r = runWith(tree, "");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_BYTES(expected, readFile(tree.net / "1.MSG"));
  }
  std::string configText = c.config ? lfOnly(config()) : config();
  std::string log = c.config ? standardLog : lfOnly(standardLog);
  {
    NoticeTree tree(configText, log);
    RunResult r = runWith(tree, "");
    std::string warning = warningFor(c.dosName);
    std::size_t at = r.errors.find(warning);
    EXPECT_NE(at, std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find(warning, at + 1), std::string::npos) << "twice: " << r.errors;
    auto files = snapshot(tree.net);
    EXPECT_FALSE(r.exitCode == 0 && files.size() == 1 && files.begin()->second == expected);
  }
  {
    NoticeTree tree(configText, log);
    RunResult r = runWith(tree, "any");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "");
    auto files = snapshot(tree.net);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_BYTES(expected, files["1.MSG"]);
  }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, LfTwin, ::testing::ValuesIn(twins),
                         [](const auto& info) { return std::string(info.param.name); });

// The fax log that Linux fax software writes, by the DOS rule: the whole log
// is the notice's first text line, LFs and all, and lines 2 and 3 are empty.
TEST(LineEnds, LfFaxLogByTheDosRuleIsOneLine) {
  std::string log = lfOnly(standardLog);
  NoticeTree tree(config(), log);
  RunResult r = runWith(tree, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_BYTES(standardMessage(log, "", ""), readFile(tree.net / "1.MSG"));
  EXPECT_EQ(r.errors, warningFor("FAX.LOG"));
}

// The log on standard input is named so in the warning.
TEST(LineEnds, LogOnStandardInput) {
  NoticeTree tree(config("2:250/10 256\r\n", "Sysop", "NET", ""));
  RunOptions options;
  options.removeEnvironment.push_back("DOS_LINE_ENDS");
  options.standardInput = "in one\nin two\nin three\n";
  RunResult r = tree.run(options);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errors,
            "pellucid: warning: standard input has LF line ends; DOS text needs CR LF (or set "
            "DOS_LINE_ENDS=any)\n");
  options.removeEnvironment.clear();
  options.extraEnvironment.push_back("DOS_LINE_ENDS=any");
  NoticeTree again(config("2:250/10 256\r\n", "Sysop", "NET", ""));
  r = again.run(options);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_BYTES(standardMessage("in one", "in two", "in three"), readFile(again.net / "1.MSG"));
}

}  // namespace

// Text written on the Linux side: pellucid's configuration and fax log with
// LF line ends instead of CR LF, read by the DOS rule (a warning, and a lone
// LF read as a character) and under DOS_LINE_ENDS=any (exactly the message
// of the CR LF twin).
#include <map>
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
    EXPECT_BYTES(expected, readMessage(tree.net / "1.MSG"));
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
    auto files = messages(tree.net);
    EXPECT_FALSE(r.exitCode == 0 && files.size() == 1 && files.begin()->second == expected);
  }
  {
    NoticeTree tree(configText, log);
    RunResult r = runWith(tree, "any");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "");
    auto files = messages(tree.net);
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
  EXPECT_BYTES(standardMessage(log, "", ""), readMessage(tree.net / "1.MSG"));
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
  EXPECT_BYTES(standardMessage("in one", "in two", "in three"), readMessage(again.net / "1.MSG"));
}

// The configuration and then the log, both from standard input and both
// with a lone LF read: standard input is one file, warned about once.
TEST(LineEnds, StandardInputWarnedAboutOnceForTwoFiles) {
  NoticeTree tree;
  RunOptions options;
  options.removeEnvironment.push_back("DOS_LINE_ENDS");
  // The LF after the node is read with readChar; the log starts on the
  // line after the attribute's.
  options.standardInput = config("2:250/10\n256\r\n", "Sysop", "NET", "") + "in one\nin two\r\n";
  RunResult r = tree.run(options, {});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.errors,
            "pellucid: warning: standard input has LF line ends; DOS text needs CR LF (or set "
            "DOS_LINE_ENDS=any)\n");
  EXPECT_BYTES(standardMessage("in one\nin two", "", ""), readMessage(tree.net / "1.MSG"));
}

}  // namespace

namespace {

using namespace pellucidtest;

// The CR LF twin of an LF text: a CR before every LF that follows none.
std::string crLfTwin(std::string_view text) {
  std::string twin;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) twin += '\r';
    twin += text[i];
  }
  return twin;
}

// A configuration and a fax log written with LF line ends (a lone CR or a
// 26 may stand among them); each is run as it is under DOS_LINE_ENDS=any and
// as its CR LF twin. With logOnInput the log comes on standard input.
struct TwinInputs {
  const char* name;
  std::string config;
  std::string log;
  bool logOnInput = false;
};

void PrintTo(const TwinInputs& c, std::ostream* os) {
  *os << c.name;
}

const std::string lfConfig = "FAX.LOG\nNET\nSysop\n2:250/10 256\n";

const TwinInputs twinInputs[] = {
    {"EmptyLogLines", lfConfig, "\n\nlast\n\n"},
    {"OneLineWithoutLineEnd", lfConfig, "only line"},
    {"EndMarkInTheLog", lfConfig,
     "one\ntwo\n\x1a"
     "three\n"},
    {"LoneCrAmongLfs", lfConfig, "a\rb\nc\n"},
    {"LongLogLine", lfConfig, std::string(300, 'x') + "\nb\nc\n"},
    {"AddressAcrossLines", "FAX.LOG\nNET\nSysop\n2:250/10\n\n256\n", "one\ntwo\nthree\n"},
    {"AddressNotANumber", "FAX.LOG\nNET\nSysop\n2:250/ten 256\n", "one\ntwo\nthree\n"},
    {"EmptyRecipient", "FAX.LOG\nNET\n\n2:250/10 256\n", "one\ntwo\nthree\n"},
    {"LogOnStandardInput", "\nNET\nSysop\n2:250/10 256\n", "in one\n\nin three\n", true},
};

struct TwinRun {
  RunResult result;
  std::map<std::string, std::string> files;
};

TwinRun runTwin(const TwinInputs& c, bool twin) {
  auto text = [twin](const std::string& t) { return twin ? crLfTwin(t) : t; };
  NoticeTree tree(text(c.config), c.logOnInput ? "" : text(c.log));
  RunOptions options;
  if (twin) {
    options.removeEnvironment.push_back("DOS_LINE_ENDS");
  } else {
    options.extraEnvironment.push_back("DOS_LINE_ENDS=any");
  }
  if (c.logOnInput) options.standardInput = text(c.log);
  TwinRun run;
  run.result = tree.run(options);
  // The lines on standard error name the tree's own directory.
  std::string dir = tree.dir.path.string();
  std::string& errors = run.result.errors;
  for (std::size_t at; (at = errors.find(dir)) != std::string::npos;)
    errors.replace(at, dir.size(), "DIR");
  for (const auto& [name, bytes] : messages(tree.net)) run.files[name] = bytes;
  return run;
}

class CrLfTwins : public ::testing::TestWithParam<TwinInputs> {};

TEST_P(CrLfTwins, LfTextUnderAnyGivesExactlyTheTwinsRun) {
  TwinRun expected = runTwin(GetParam(), true);
  TwinRun r = runTwin(GetParam(), false);
  EXPECT_EQ(r.result.exitCode, expected.result.exitCode) << r.result.output;
  EXPECT_BYTES(expected.result.output, r.result.output);
  EXPECT_EQ(r.result.errors, expected.result.errors);
  ASSERT_EQ(r.files.size(), expected.files.size());
  for (const auto& [name, bytes] : expected.files) {
    SCOPED_TRACE(name);
    EXPECT_BYTES(bytes, r.files[name]);
  }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, CrLfTwins, ::testing::ValuesIn(twinInputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#include "terminal.h"

namespace {

using namespace pellucidtest;

// The fax log typed on a terminal: Enter ends each line and Ctrl-D at the
// start of a line ends the log, whatever DOS_LINE_ENDS says.
TEST(TerminalInput, EnterEndsTheLineAndCtrlDTheLog) {
#ifdef _WIN32
  GTEST_SKIP() << "a pseudo-terminal is a POSIX test";
#else
  for (const char* setting : {"dos", "any"}) {
    SCOPED_TRACE(setting);
    NoticeTree tree(config("2:250/10 256\r\n", "Sysop", "NET", ""));
    terminal::PtyOptions options;
    options.workingDirectory = tree.dir.path.string();
    options.environment = {std::string("DOS_LINE_ENDS=") + setting};
    options.typed = "one\rtwo\rthree\r\x04";
    terminal::PtyResult r = terminal::runOnPty(PELLUCID_EXE, {"NOTICE.CFG"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("has LF line ends"), std::string::npos) << r.output;
    EXPECT_BYTES(standardMessage("one", "two", "three"), readMessage(tree.net / "1.MSG"));
  }
#endif
}

}  // namespace

// pellucid started with an environment of its own, as fax software starts
// it: its settings from the settings file, under the environment's.
#include <string>
#include <vector>

#include "pellucidtest.h"

namespace {

using namespace pellucidtest;

std::string lfOnly(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

struct Case {
  const char* name;
  std::string file;                      // the settings file
  std::vector<std::string> environment;  // besides BBS_DOS_TOOLS_CONF
  bool lfEndsLine;                       // the LF-only log is read line by line
  std::string errors;                    // CONF for the settings file
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class SettingsFile : public ::testing::TestWithParam<Case> {};

// The log as Linux fax software writes it, with LF line ends: DOS_LINE_ENDS
// from the file reads it line by line unless the environment says otherwise.
TEST_P(SettingsFile, LineEndsFromTheFile) {
  const Case& c = GetParam();
  TempDir etc;
  fs::path conf = etc / "bbs-dos-tools.conf";
  writeSettingsFile(conf, c.file);
  NoticeTree tree(config(), lfOnly(standardLog));
  RunOptions options;
  options.removeEnvironment = {"DOS_LINE_ENDS"};
  options.extraEnvironment = c.environment;
  options.extraEnvironment.push_back("BBS_DOS_TOOLS_CONF=" + conf.string());
  RunResult r = tree.run(options);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::string errors = r.errors;
  for (std::size_t at = errors.find(conf.string()); at != std::string::npos;
       at = errors.find(conf.string(), at)) {
    errors.replace(at, conf.string().size(), "CONF");
  }
  EXPECT_EQ(errors, c.errors);
  std::string message = readMessage(tree.net / "1.MSG");
  if (c.lfEndsLine) {
    EXPECT_BYTES(standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK"), message);
  } else {
    EXPECT_BYTES(standardMessage(lfOnly(standardLog), "", ""), message);
  }
}

const std::string lfWarning =
    "pellucid: warning: FAX.LOG (FAX.LOG) has LF line ends; DOS text needs CR LF (or set "
    "DOS_LINE_ENDS=any)\n";

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsFile,
    ::testing::Values(
        Case{"FromTheFile", "# fax hooks\nDOS_LINE_ENDS=any\n", {}, true, ""},
        Case{"EnvironmentWins", "DOS_LINE_ENDS=any\n", {"DOS_LINE_ENDS=dos"}, false, lfWarning},
        Case{"EnvironmentOverNone", "", {"DOS_LINE_ENDS=any"}, true, ""},
        Case{"BadWordNamesTheLine",
             "\nDOS_LINE_ENDS=unix\n",
             {},
             false,
             "pellucid: warning: CONF:2: DOS_LINE_ENDS=unix is not a valid "
             "setting (accepted: dos, any); using dos\n" +
                 lfWarning}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

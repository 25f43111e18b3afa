// --help and --version, and that they count only as the only argument.
#include <string>

#include "pellucidtest.h"

namespace {

using namespace pellucidtest;

// The first line after ".SH SYNOPSIS" in the manual page, without the font
// changes (\fB, \fI, \fR).
std::string manualSynopsis() {
  std::string page = readFile(fs::path(PROJECT_SOURCE_DIR) / "docs" / "man" / "pellucid.1");
  std::size_t at = page.find(".SH SYNOPSIS\n");
  // The marker text equals no real synopsis, so a page without the section fails the comparison in
  // the help test.
  if (at == std::string::npos) return "<no synopsis>";
  // 13 is the length of ".SH SYNOPSIS" with its line feed.
  at += 13;
  std::string line = page.substr(at, page.find('\n', at) - at);
  std::string plain;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A font change takes three characters: two are skipped here and the third by the loop's own
    // step, so "\fBpellucid\fR" gives "pellucid". One cut off at the line's end stays as text.
    if (line.compare(i, 2, "\\f") == 0 && i + 2 < line.size()) {
      i += 2;
    } else {
      plain += line[i];
    }
  }
  return plain;
}

TEST(PellucidUsage, HelpStartsWithTheSynopsis) {
  NoticeTree tree;
  RunResult r = tree.run({}, {"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(manualSynopsis(), "pellucid [config-file]");
  // With no line feed in the output, npos + 1 wraps to 0 and the empty first line fails the
  // comparison.
  EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1), "usage: " + manualSynopsis() + "\r\n");
  bbstest::expectHelpParts(r.output, "pellucid");
  for (const char* setting : {"DOS_NAME_CASE=", "DOS_LINE_ENDS=", "PELLUCID_OWN_ADDRESS="}) {
    EXPECT_NE(r.output.find(setting), std::string::npos) << setting;
  }
  EXPECT_TRUE(fs::is_empty(tree.net));
}

TEST(PellucidUsage, Version) {
  NoticeTree tree;
  RunResult r = tree.run({}, {"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, bbstest::versionAnswer("pellucid", "\r\n"));
}

TEST(PellucidUsage, WithAnotherArgumentHelpIsTheConfigurationPath) {
  NoticeTree tree;
  // The run gets no other configuration name, so the message below can only come from reading this
  // copy.
  fs::copy_file(tree.dir / "NOTICE.CFG", tree.dir / "--help");
  RunResult r = tree.run({}, {"--help", "extra"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "");
  EXPECT_BYTES(standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK"),
               readMessage(tree.net / "1.MSG"));
}

}  // namespace

// The command line: output forms, NO_COLOR, standard input, help and errors.
#include <string>

#include "viewer.h"

namespace bbsviewtest {
namespace {

using bbstest::runProgram;

TEST(Command, NoColourMeansPlainUnlessAsked) {
  EXPECT_BYTES("a\n", view("@X0Ea", {}, {"NO_COLOR=1"}).output);
  EXPECT_BYTES(sgr(93, 40) + "a" + reset + "\n", view("@X0Ea", {}, {"NO_COLOR="}).output);
  EXPECT_BYTES(sgr(93, 40) + "a" + reset + "\n", view("@X0Ea", {"--ansi"}, {"NO_COLOR=1"}).output);
  EXPECT_NE(view("@X0Ea", {"--html"}, {"NO_COLOR=1"}).output.find("<span class=\"f14 b0\">a"),
            std::string::npos);
}

TEST(Command, StandardInput) {
  bbstest::RunOptions input{.standardInput = "@X0Fa\r\n\xCD", .removeEnvironment = {"NO_COLOR"}};
  std::string expected =
      sgr(97, 40) + "a" + reset + "\n" + sgr(97, 40) + "\xE2\x95\x90" + reset + "\n";
  EXPECT_BYTES(expected, runProgram(BBSVIEW_EXE, {}, input).output);
  EXPECT_BYTES(expected, runProgram(BBSVIEW_EXE, {"-"}, input).output);
  EXPECT_NE(runProgram(BBSVIEW_EXE, {"--html"}, input).output.find("<title>standard input</title>"),
            std::string::npos);
}

// The first line of the manual page's synopsis, without its font changes.
std::string manualSynopsis() {
  std::string page =
      bbstest::readFile(bbstest::fs::path(PROJECT_SOURCE_DIR) / "docs" / "man" / "bbsview.1");
  std::size_t at = page.find(".SH SYNOPSIS\n");
  if (at == std::string::npos) return "<no synopsis>";
  at += 13;
  std::string roff = page.substr(at, page.find('\n', at) - at);
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff.compare(i, 2, "\\f") == 0) {
      i += 2;  // \fB, \fI, \fR
    } else if (roff.compare(i, 2, "\\-") == 0) {
      text += '-';
      i += 1;
    } else {
      text += roff[i];
    }
  }
  return text;
}

// The usage line is the manual's synopsis, word for word.
TEST(Command, HelpAndVersion) {
  bbstest::RunResult help = runProgram(BBSVIEW_EXE, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(manualSynopsis(), "bbsview [--ansi | --plain | --html] [file]");
  EXPECT_EQ(help.output.substr(0, help.output.find('\n') + 1), "usage: " + manualSynopsis() + "\n");
  bbstest::RunResult version = runProgram(BBSVIEW_EXE, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, "bbsview 1.0\n");
}

TEST(Command, Failures) {
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "A.BBS", "a");
  std::string file = (dir / "A.BBS").string();
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  } cases[] = {
      {{file, file}, 2, "usage: bbsview"},
      {{"--html", "--plain", file}, 2, "usage: bbsview"},
      {{"--colour", file}, 2, "usage: bbsview"},
      {{(dir / "MISSING.BBS").string()},
       1,
       "bbsview: cannot open " + (dir / "MISSING.BBS").string()},
      {{dir.path.string()}, 1, "bbsview: cannot read " + dir.path.string()},
  };
  for (const Case& c : cases) {
    bbstest::RunResult result = runProgram(BBSVIEW_EXE, c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[0];
    EXPECT_EQ(result.output, "") << c.arguments[0];
    EXPECT_EQ(result.errors.rfind(c.message, 0), 0u) << result.errors;
  }
}

}  // namespace
}  // namespace bbsviewtest

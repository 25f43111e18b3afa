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

TEST(Command, HelpAndVersion) {
  bbstest::RunResult help = runProgram(BBSVIEW_EXE, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.output.rfind("usage: bbsview [--ansi | --plain | --html] [file]\n", 0), 0u);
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

// --help and --version and their short forms, given as the only argument;
// arguments beyond the first; settings with a bad value.
#include <string>

#include "bbstree.h"

namespace quorveltest {
namespace {

TEST(Usage, HelpAndVersion) {
  Bbs bbs;
  bbstest::RunResult help = bbs.run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.output.substr(0, 31), "usage: quorvel [control-file]\r\n");
  EXPECT_NE(help.output.find("VARNIK.SYS"), std::string::npos);
  EXPECT_EQ(help.output.find("QUORVEL v1.0"), std::string::npos);
  bbstest::expectHelpParts(help.output, "quorvel");
  for (const char* setting : {"DOS_NAME_CASE=", "DOS_LINE_ENDS=", "NO_COLOR"}) {
    EXPECT_NE(help.output.find(setting), std::string::npos) << setting;
  }

  bbstest::RunResult version = bbs.run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, bbstest::versionAnswer("quorvel", "\r\n"));
  EXPECT_FALSE(bbstest::fs::exists(bbs.displayFile()));
}

// With a second argument "--help" is the control file's name as usual.
TEST(Usage, HelpAmongOtherArguments) {
  Bbs bbs;
  bbstest::RunResult result = bbs.run({"--help", "QUORVEL.CTL"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.output.substr(0, bannerText.size() + 26),
            bannerText + "Runtime error 002 at 0011:");
}

// The short forms, and the DOS one, answer as the long ones do.
TEST(Usage, ShortForms) {
  Bbs bbs;
  bbstest::RunResult help = bbs.run({"--help"});
  for (const char* request : {"-h", "-?", "/?"}) {
    SCOPED_TRACE(request);
    bbstest::RunResult r = bbs.run({request});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, help.output);
    EXPECT_EQ(r.errors, "");
  }
  bbstest::RunResult version = bbs.run({"-V"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, bbstest::versionAnswer("quorvel", "\r\n"));
  EXPECT_FALSE(bbstest::fs::exists(bbs.displayFile()));
}

// Arguments beyond the first are named in a warning and change nothing.
TEST(Usage, ExtraArgumentsAreNamedAndIgnored) {
  Bbs bbs;
  bbstest::RunResult alone = bbs.run();
  std::string display = bbs.display();
  bbstest::RunResult r = bbs.run({"QUORVEL.CTL", "NODE2", "/X"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, alone.output);
  EXPECT_EQ(bbs.display(), display);
  EXPECT_EQ(r.errors, "quorvel: warning: only the first argument is used; ignored: NODE2 /X\n");
}

// A bad value of DOS_NAME_CASE: one warning, and new names as written.
TEST(Usage, BadNameCaseSetting) {
  Bbs bbs;
  bbstest::fs::remove(bbs.displayFile());
  bbstest::RunOptions options = bbs.options();
  options.extraEnvironment.push_back("DOS_NAME_CASE=bogus");
  bbstest::RunResult r = bbstest::runProgram(QUORVEL_EXE, {"QUORVEL.CTL"}, options);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.errors,
            "quorvel: warning: DOS_NAME_CASE=bogus is not one of asis, lower, upper; using asis\n");
  EXPECT_TRUE(bbstest::fs::exists(bbs.home() / "DISPLAY" / "DIRSALL.BBS"));
  // Accepted words, in any case, and an empty value, say nothing.
  for (const char* value : {"LOWER", "asis", ""}) {
    SCOPED_TRACE(value);
    options.extraEnvironment.back() = std::string("DOS_NAME_CASE=") + value;
    EXPECT_EQ(bbstest::runProgram(QUORVEL_EXE, {"QUORVEL.CTL"}, options).errors, "");
  }
}

}  // namespace
}  // namespace quorveltest

// --help and --version, given as the only argument.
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
  EXPECT_NE(help.output.find("Exit codes"), std::string::npos);
  EXPECT_EQ(help.output.find("QUORVEL v1.0"), std::string::npos);

  bbstest::RunResult version = bbs.run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, "quorvel 1.0\r\n");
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

}  // namespace
}  // namespace quorveltest

// bbsview reads DOS names as the programs do: a drive mapped in the
// settings file serves as one in the environment.
#include <string>

#include "bbstest.h"

namespace {

#ifndef _WIN32  // the drive is mapped to a POSIX path
TEST(Settings, DriveFromTheSettingsFile) {
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "BBS" / "DISPLAY" / "DIRSALL.BBS", "@X0Ea");
  bbstest::TempDir etc;
  bbstest::fs::path conf = etc / "bbs-dos-tools.conf";
  bbstest::writeSettingsFile(conf, "DOS_DRIVE_C=" + dir.path.string() + "\nDOS_DRIVE=x\n");
  bbstest::RunOptions options{.removeEnvironment = {"DOS_DRIVE_C"}};
  options.extraEnvironment = {"BBS_DOS_TOOLS_CONF=" + conf.string()};
  bbstest::RunResult r =
      bbstest::runProgram(BBSVIEW_EXE, {"--plain", "C:\\BBS\\DISPLAY\\DIRSALL.BBS"}, options);
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_BYTES("a\n", r.output);
  EXPECT_EQ(r.errors,
            "bbsview: warning: " + conf.string() + ":2: unknown setting DOS_DRIVE; line ignored\n");
}
#endif

}  // namespace

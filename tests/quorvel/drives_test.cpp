// The drive letters at both ends of the alphabet, in either case: a tree
// on A: or Z: is found through DOS_DRIVE_A or DOS_DRIVE_Z, whether the
// environment or the settings file maps it.
#include <string>
#include <vector>

#include "bbstree.h"

namespace quorveltest {
namespace {

#ifndef _WIN32  // the drive is mapped to a POSIX path; Windows has drives of its own

struct DriveCase {
  const char* drive;     // as the control file and SYSDAT2.DAT write it: "A:", "z:"
  const char* variable;  // the setting that maps it
  bool inSettingsFile;   // else in the environment
};

TEST(Drives, FirstAndLastLetterInEitherCase) {
  const DriveCase cases[] = {
      {"A:", "DOS_DRIVE_A", false}, {"a:", "DOS_DRIVE_A", false}, {"Z:", "DOS_DRIVE_Z", false},
      {"z:", "DOS_DRIVE_Z", false}, {"A:", "DOS_DRIVE_A", true},  {"Z:", "DOS_DRIVE_Z", true},
  };
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(std::string(c.drive) + (c.inSettingsFile ? " from the file" : ""));
    const std::string home = std::string(c.drive) + "\\BBS\\";
    Bbs bbs(home);
    bbs.writeControl(home + "\r\nNODE 1\r\n\r\n");
    bbs.setAreas({{0, 0, "Uploads", home + "UP.LST"}});
    bbs.writeList("BBS/UP.LST", listEntry("ONE.ZIP", 1048560));

    bbstest::TempDir etc;
    const std::string mapping = std::string(c.variable) + "=" + bbs.dir.path.string();
    bbstest::RunOptions options;
    options.workingDirectory = bbs.dir.path;
    options.removeEnvironment = {"DOS_DRIVE_A", "DOS_DRIVE_C", "DOS_DRIVE_Z", "DOS_NAME_CASE"};
    if (c.inSettingsFile) {
      bbstest::writeSettingsFile(etc / "bbs-dos-tools.conf", mapping + "\n");
      options.extraEnvironment = {"BBS_DOS_TOOLS_CONF=" + (etc / "bbs-dos-tools.conf").string()};
    } else {
      options.extraEnvironment = {mapping};
    }
    bbstest::RunResult r = bbstest::runProgram(QUORVEL_EXE, {"QUORVEL.CTL"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.output << r.errors;
    EXPECT_EQ(r.errors, "");
    EXPECT_BYTES(header + row(1, "Uploads", "   1", "  1.0") + footer("   1", "  1.0"),
                 bbs.display());
  }
}

#endif

}  // namespace
}  // namespace quorveltest

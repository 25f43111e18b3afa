// A program installed under another file name (a DOS-style copy,
// PELLUCID.EXE, or a wrapper's name) still answers and warns with its own
// name, not with the name it was started under.
#include <string>

#include "pellucidtest.h"

namespace pellucidtest {
namespace {

TEST(ProgramName, OwnNameUnderAnyFileName) {
  struct Case {
    const char* program;
    const char* name;
  };
  for (const Case& c : {Case{PELLUCID_EXE, "pellucid"}, Case{QUORVEL_EXE, "quorvel"}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path copy = dir / ("FAXNOTE" + fs::path(c.program).extension().string());
    fs::copy_file(c.program, copy);
    fs::permissions(copy, fs::perms::owner_all);
    RunResult version = runProgram(copy.string(), {"--version"}, {.workingDirectory = dir.path});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, versionAnswer(c.name, "\r\n"));
    // A warning on standard error begins with the program's own name.
    RunResult run =
        runProgram(copy.string(), {"NOSUCH.CFG", "EXTRA"}, {.workingDirectory = dir.path});
    EXPECT_EQ(run.errors.rfind(std::string(c.name) + ": ", 0), 0u) << run.errors;
  }
}

}  // namespace
}  // namespace pellucidtest

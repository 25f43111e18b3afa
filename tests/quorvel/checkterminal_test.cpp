// --check on a terminal says what it says into a pipe, byte for byte, with
// the same exit code: on a terminal every write is shown at once, and the
// text that a stopped step showed (the drop file's message) is still quoted
// whole.
#include <string>

#include "bbstree.h"
#include "terminal.h"

namespace quorveltest {
namespace {

TEST(CheckOnTerminal, SaysWhatItSaysIntoAPipe) {
#ifdef _WIN32
  GTEST_SKIP() << bbstest::wineCannot::terminal;
#endif
  struct Case {
    const char* name;
    bool dropFile;
    int exitCode;
  };
  const Case cases[] = {{"with the drop file", true, 0}, {"without a drop file", false, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    if (!c.dropFile) bbstest::fs::remove(bbs.dropDirectory() / "VARNIK.SYS");
    bbstest::RunResult piped = bbs.run({"--check", "QUORVEL.CTL"});
    EXPECT_EQ(piped.exitCode, c.exitCode) << piped.output;

    terminal::PtyOptions options;
    options.workingDirectory = bbs.dir.path.string();
    options.environment = {"DOS_DRIVE_C=" + bbs.dir.path.string()};
    options.translateLineEnds = false;
    options.inputRedirected = true;
    terminal::PtyResult shown =
        terminal::runOnPty(QUORVEL_EXE, {"--check", "QUORVEL.CTL"}, options);
    EXPECT_EQ(shown.exitCode, c.exitCode) << shown.output;
    EXPECT_BYTES(piped.output, shown.output);
    if (!c.dropFile) {
      EXPECT_NE(shown.output.find("a real run shows \"ERROR:  VARNIK.SYS was not found.\" and "
                                  "ends with exit code 9"),
                std::string::npos)
          << shown.output;
    }
  }
}

}  // namespace
}  // namespace quorveltest

// The banner as quorvel itself draws it on a terminal: its colours and
// places on a cleared screen, and the same places without colours.
#include <string>

#include "bbstree.h"
#include "terminal.h"

namespace quorveltest {
namespace {

using namespace terminal;

// quorvel on a pseudo-terminal, on a complete BBS tree.
class TerminalBanner : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "needs a POSIX pseudo-terminal; a Windows console is no byte stream to read";
#endif
  }

  PtyResult run(std::vector<std::string> environment = {}) {
    PtyOptions options;
    options.workingDirectory = bbs.dir.path.string();
    options.environment = {"DOS_DRIVE_C=" + bbs.dir.path.string()};
    for (const std::string& e : environment) options.environment.push_back(e);
    PtyResult result = runOnPty(QUORVEL_EXE, {"QUORVEL.CTL"}, options);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_BYTES(header + footer("   0", "  0.0"), bbs.display());
    return result;
  }

  Bbs bbs;
};

TEST_F(TerminalBanner, InItsColours) {
  Terminal t = screenOf(run());
  const int magentaFg = bright + magenta, whiteFg = bright + grey;
  expectCells(t, 1, 1, U"QUORVEL v1.0 b1", magentaFg, black);
  expectCells(t, 30, 1, U"          3/15/95", whiteFg, black);
  expectCells(t, 1, 2, U"Vellacourt Software", magentaFg, black);
  expectCells(t, 30, 2, U"   (555) 017-2290", whiteFg, black);
  // The rest of the screen was cleared in black.
  expectCells(t, 16, 1, U"              ", byDefault, black);
  expectCells(t, 1, 3, std::u32string(80, U' '), byDefault, black);
  expectCursor(t, 1, 4);
  expectAttributesReset(t);
}

TEST_F(TerminalBanner, NoColorKeepsThePlaces) {
  PtyResult plain = run({"NO_COLOR=1"});
  EXPECT_FALSE(hasColourSequence(plain.output));
  Terminal t = screenOf(plain);
  expectCells(t, 1, 1, U"QUORVEL v1.0 b1", byDefault, byDefault);
  expectCells(t, 30, 1, U"          3/15/95", byDefault, byDefault);
  expectCells(t, 1, 2, U"Vellacourt Software", byDefault, byDefault);
  expectCells(t, 30, 2, U"   (555) 017-2290", byDefault, byDefault);
  expectCursor(t, 1, 4);

  // A dumb terminal gets the plain form: no control sequence at all.
  EXPECT_EQ(run({"TERM=dumb"}).output.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace quorveltest

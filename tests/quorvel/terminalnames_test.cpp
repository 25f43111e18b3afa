// Only an empty name means the terminal: a control file, configuration
// file or fax log named with one character is a file, and a run on a
// terminal reads it without the note that it reads the terminal.
#include <string>
#include <vector>

#include "bbstree.h"
#include "terminal.h"

namespace quorveltest {
namespace {

TEST(TerminalNames, OneCharacterNamesAreFiles) {
#ifdef _WIN32
  GTEST_SKIP() << bbstest::wineCannot::terminal;
#else
  Bbs bbs;
  bbstest::writeFile(bbs.dir / "Q", bbstest::readFile(bbs.dir / "QUORVEL.CTL"));
  bbstest::writeFile(bbs.dir / "N", "L\r\nNET\r\nSysop\r\n2:250/10 256\r\n");
  bbstest::writeFile(bbs.dir / "L", "Fax from 555 0100\r\n2 pages\r\nreceived\r\n");
  bbstest::fs::create_directory(bbs.dir / "NET");
  struct Case {
    const char* program;
    const char* argument;
    bbstest::fs::path written;
  };
  const Case cases[] = {{QUORVEL_EXE, "Q", bbs.displayFile()},
                        {PELLUCID_EXE, "N", bbs.dir / "NET" / "1.MSG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    terminal::PtyOptions options;
    options.workingDirectory = bbs.dir.path.string();
    options.environment = {"DOS_DRIVE_C=" + bbs.dir.path.string()};
    options.typed = "typed\r\x04";  // would be read, were the terminal the file
    terminal::PtyResult r = terminal::runOnPty(c.program, {c.argument}, options);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("reading it from the terminal"), std::string::npos) << r.output;
    EXPECT_TRUE(bbstest::fs::exists(c.written));
  }
#endif
}

}  // namespace
}  // namespace quorveltest

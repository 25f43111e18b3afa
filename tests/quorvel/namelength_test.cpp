// Texts at their length limits: a display file name of 79 characters is
// created as it stands, one of 80 would be cut and stops the run (201)
// before anything is written, and the check says the same; a control line
// is kept up to 255 characters.
#include <string>

#include "bbstree.h"

namespace quorveltest {
namespace {

struct NameCase {
  std::size_t homeLength;  // characters of the host directory under the root
  int exitCode;
};

// "C:\" + home + "\" + "DISPLAY\DIRSALL.BBS": home + 23 characters.
const NameCase nameCases[] = {{56, 0}, {57, 201}};

TEST(DisplayFileName, RunAtTheLimit) {
  for (const NameCase& c : nameCases) {
    SCOPED_TRACE(c.homeLength + 23);
    const std::string home(c.homeLength, 'H');
    Bbs bbs("C:\\" + home + "\\", home);
    auto before = bbstest::snapshot(bbs.dir.path);
    bbstest::RunResult r = bbs.run();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    if (c.exitCode == 0) {
      EXPECT_EQ(r.output, bannerText);
      EXPECT_BYTES(header + footer("   0", "  0.0"), bbs.display());
    } else {
      EXPECT_EQ(r.output.substr(0, bannerText.size() + 21), bannerText + "Runtime error 201 at ");
      EXPECT_EQ(before, bbstest::snapshot(bbs.dir.path));
    }
  }
}

TEST(DisplayFileName, CheckAtTheLimit) {
  for (const NameCase& c : nameCases) {
    SCOPED_TRACE(c.homeLength + 23);
    const std::string home(c.homeLength, 'H');
    Bbs bbs("C:\\" + home + "\\", home);
    auto before = bbstest::snapshot(bbs.dir.path);
    bbstest::RunResult r = bbs.run({"--check", "QUORVEL.CTL"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    const std::string name = "C:\\" + home + "\\DISPLAY\\DIRSALL.BBS";
    EXPECT_EQ(
        r.output.find(name + "\": the name is longer than 79 characters") != std::string::npos,
        c.exitCode != 0)
        << r.output;
    if (c.exitCode == 0) {
      EXPECT_NE(r.output.find("display file: " + name + " ("), std::string::npos) << r.output;
    }
    EXPECT_EQ(before, bbstest::snapshot(bbs.dir.path));
  }
}

// The control file's lines are read up to 255 characters: a drop directory
// of 255 is kept whole, one of 256 loses its last character (its backslash,
// which the check then says it lacks).
TEST(ControlLines, DropDirectoryOf255Characters) {
  for (std::size_t length : {255u, 256u}) {
    SCOPED_TRACE(length);
    Bbs bbs;
    const std::string line = "C:\\" + std::string(length - 4, 'D') + "\\";
    bbs.writeControl(line + "\r\nNODE 1\r\n\r\n");
    bbstest::RunResult r = bbs.run({"--check", "QUORVEL.CTL"});
    EXPECT_NE(r.output.find("drop directory (control line 1): \"" + line.substr(0, 255) + "\""),
              std::string::npos)
        << r.output;
  }
}

}  // namespace
}  // namespace quorveltest

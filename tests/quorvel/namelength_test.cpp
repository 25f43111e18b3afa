// The display file's name at the 79-character limit: a name of 79
// characters is created as it stands, one of 80 would be cut and stops the
// run (201) before anything is written; the check says the same.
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

}  // namespace
}  // namespace quorveltest

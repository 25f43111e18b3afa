// The sample BBS of examples/: quorvel run as the BBS would run it, for the
// caller in its drop file (user 3, security level 20).
#include <string>

#include "bbstree.h"

namespace quorveltest {
namespace {

TEST(SampleBbs, DisplayFileForTheCallerOnLine) {
#ifdef _WIN32
  GTEST_SKIP() << "the sample's binary files are made by a Python script of the build machine; "
                  "scripts/windows-test.sh compares the display file with the Linux build's";
#endif
  bbstest::SampleBbs sample;
  ASSERT_TRUE(sample.made);
  const bbstest::TempDir& root = sample.root;

  bbstest::RunResult result =
      bbstest::runProgram(QUORVEL_EXE, {"C:\\BBS\\QUORVEL.CTL"}, sample.launch());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, bannerText);

  // Hidden: 5 (level 80), 9 (not flagged), 10 (level 30). Area 7 has no list;
  // area 8 is flagged though its level is 200; area 11 is open to level -1.
  EXPECT_BYTES("\x0C" + header + row(1, "General Uploads", "   5", "  1.1") +
                   row(2, "MS-DOS Utilities", "   4", "  0.4") +
                   row(3, "Communications & Terminal Programs", "   5", "  2.4") +
                   row(4, "BBS Doors and Online Games", "   3", "  1.6") +
                   row(6, "Programming: Pascal and C Sources", "   4", "  3.3") +
                   row(7, "Windows 3.1 Programs", "   0", "  0.0") +
                   row(8, "FidoNet Nodelists and Difference Files", "   2", "  1.8") +
                   row(11, "Games: Shareware Arcade", "   5", "  7.5") +
                   row(12, "New Uploads (not yet checked)", "   1", "  0.0") +
                   footer("  29", " 18.1"),
               bbstest::readFile(root / "BBS" / "DISPLAY" / "DIRSALL.BBS"));
}

}  // namespace
}  // namespace quorveltest

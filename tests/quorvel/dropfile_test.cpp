// The drop file VARNIK.SYS: the caller's user number and security level,
// and the caller's flags found through the user number.
#include <cctype>
#include <string>
#include <vector>

#include "bbstree.h"

namespace quorveltest {
namespace {

// Without a readable drop file the run ends with 9 and the message, after
// the banner, before MWORK\USERS.SUP is opened (it is missing here) and
// before the display file is touched.
TEST(DropFile, NotFound) {
  struct Case {
    const char* name;
    bool directory;
    const char* cause;  // on standard error, after the names
  };
  for (const Case& c : {Case{"missing", false, "VARNIK.SYS): file not found (exit code 9)\n"},
                        Case{"a directory", true,
                             "varnik.sys): access denied: it is a directory (exit code 9)\n"}}) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    bbstest::fs::remove(bbs.dropDirectory() / "VARNIK.SYS");
    if (c.directory) bbstest::fs::create_directory(bbs.dropDirectory() / "varnik.sys");
    bbstest::fs::remove(bbs.home() / "MWORK" / "USERS.SUP");
    bbstest::writeFile(bbs.displayFile(), "the display file of the last caller");
    bbstest::RunResult result = bbs.run();
    EXPECT_EQ(result.exitCode, 9);
    EXPECT_EQ(result.output, bannerText + "ERROR:  VARNIK.SYS was not found.\r\n");
    // The DOS name, the host path it resolved to, and why it failed.
    std::string names = "quorvel: C:\\BBS\\VARNIK.SYS (";
    std::string cause = c.cause;
    EXPECT_EQ(result.errors.substr(0, names.size()), names) << result.errors;
    ASSERT_GE(result.errors.size(), cause.size());
    // The host's own spelling of the entry (Windows shows the name as asked).
    std::string tail = result.errors.substr(result.errors.size() - cause.size());
    for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : cause) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(tail, cause) << result.errors;
    EXPECT_NE(result.errors.find(bbs.dropDirectory().filename().string()), std::string::npos);
    EXPECT_EQ(bbs.display(), "the display file of the last caller");
  }
}

// User number 101 (index 100) with 50 conferences and 300 areas: the
// caller's record of 1,100 bytes starts at byte 110,000, past 16 bits of
// words. The user number is the first number in the file, here on line 2.
TEST(DropFile, UserRecordFarIntoTheFile) {
  Bbs bbs;
  bbs.writeConferences(50);
  bbs.writeDrop("\r\n101\r\nJANE CALLER\r\n20\r\n");
  std::vector<Area> areas;
  for (int a = 1; a <= 300; ++a) areas.push_back({0, 1, "Area " + std::to_string(a), ""});
  std::vector<std::uint16_t> flags(300, 0);
  flags[0] = flags[149] = flags[299] = 1;
  bbs.setAreas(areas, flags, 100);
  ASSERT_EQ(bbstest::fs::file_size(bbs.home() / "MWORK" / "USERS.SUP"), 101u * 1100u);
  bbstest::RunResult result = bbs.run();
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_BYTES(header + row(1, "Area 1", "   0", "  0.0") + row(150, "Area 150", "   0", "  0.0") +
                   row(300, "Area 300", "   0", "  0.0") + footer("   0", "  0.0"),
               bbs.display());
}

// The security level is the first number at or after the start of line 4.
TEST(DropFile, SecurityLevel) {
  struct Case {
    const char* name;
    std::string drop;
    int lastAreaSeen;  // areas need levels -32768, -1, 0, 5, 6 and 32767
  };
  const Case cases[] = {
      {"line 4", "1\r\nJANE\r\nPORTLAND\r\n5\r\n", 4},
      {"line 4 blank, line 5 holds it", "1\r\nJANE\r\nPORTLAND\r\n\r\n6\r\n", 5},
      {"only three lines: level 0", "1\r\nJANE\r\nPORTLAND\r\n", 3},
      {"negative", "1\r\nJANE\r\nPORTLAND\r\n-1\r\n", 2},
      {"lowest", "1\r\nJANE\r\nPORTLAND\r\n-32768\r\n", 1},
      {"highest", "1\r\nJANE\r\nPORTLAND\r\n32767\r\n", 6},
  };
  const std::int16_t levels[] = {-32768, -1, 0, 5, 6, 32767};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    bbs.writeDrop(c.drop);
    std::vector<Area> areas;
    std::string expected = header;
    for (int a = 1; a <= 6; ++a) {
      std::string description = "Level " + std::to_string(levels[a - 1]);
      areas.push_back({levels[a - 1], 0, description, ""});
      if (a <= c.lastAreaSeen) expected += row(a, description, "   0", "  0.0");
    }
    bbs.setAreas(areas);
    bbstest::RunResult result = bbs.run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_BYTES(expected + footer("   0", "  0.0"), bbs.display());
  }
}

}  // namespace
}  // namespace quorveltest

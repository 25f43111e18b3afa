// The BBS home directory from SYSDAT2.DAT, and the names built on it.
#include <string>

#include "bbstree.h"

namespace quorveltest {
namespace {

using namespace std::string_literals;

// The home directory is the field's text up to its first zero, CR or 26;
// an LF stays in it. Each case lays the MWORK and DISPLAY files out under
// the host directory that the field names.
TEST(HomeDirectory, FieldText) {
  struct Case {
    const char* name;
    std::string field;
    const char* host;
  };
  const Case cases[] = {
      {"ends at the zero byte", "C:\\BBS\\\0C:\\OTHER\\"s, "BBS"},
      {"ends at CR", "C:\\BBS\\\rC:\\OTHER\\", "BBS"},
      {"ends at 26",
       "C:\\BBS\\\x1A"
       "C:\\OTHER\\",
       "BBS"},
      {"keeps an LF", "C:\\BBS\nTWO\\", "BBS\nTWO"},
      {"zero first byte: the current directory", "\0C:\\BBS\\"s, "."},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    // Windows allows no LF in a directory name.
    if (std::string(c.host).find('\n') != std::string::npos) continue;
#endif
    SCOPED_TRACE(c.name);
    Bbs bbs(c.field, c.host);
    bbs.setAreas({{0, 0, "Uploads", "C:\\BBS\\UPLOADS.LST"}});
    bbs.writeList("BBS/UPLOADS.LST", listEntry("NEWFILE.ZIP", 2097120));
    bbstest::RunResult result = bbs.run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, bannerText);
    EXPECT_BYTES(header + row(1, "Uploads", "   1", "  2.0") + footer("   1", "  2.0"),
                 bbs.display());
  }
}

// The home directory needs no scratch file: a file named TEMP.TMP in the
// current directory is left as it was, and nothing but the display file is
// written.
TEST(HomeDirectory, CurrentDirectoryLeftAlone) {
  Bbs bbs;
  bbstest::writeFile(bbs.dir / "TEMP.TMP", "the sysop's own notes\r\n");
  bbstest::writeFile(bbs.dir / "temp.tmp", "and another in lower case\r\n");
  auto before = bbstest::snapshot(bbs.dir.path);
  bbstest::RunResult result = bbs.run();
  EXPECT_EQ(result.exitCode, 0) << result.output;
  auto after = bbstest::snapshot(bbs.dir.path);
  after.erase("BBS/DISPLAY/DIRSALL.BBS");
  EXPECT_EQ(before, after);
  EXPECT_BYTES(header + footer("   0", "  0.0"), bbs.display());
}

// A field of 81 characters without a zero byte is taken whole; the names of
// the MWORK files are then cut at 79 characters inside it, and the run
// ends where the first of them is not found.
TEST(HomeDirectory, FieldWithoutZeroByte) {
  Bbs bbs("C:\\BBS\\" + std::string(74, 'X'));
  bbstest::writeFile(bbs.displayFile(), "the display file of the last caller");
  bbstest::RunResult result = bbs.run();
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.output.substr(0, bannerText.size() + 26),
            bannerText + "Runtime error 002 at 0014:");
  EXPECT_EQ(bbs.display(), "the display file of the last caller");
}

// A home directory of more than 60 characters leaves no room for the whole
// display file name; the run stops (201) rather than create a file under
// the cut name.
TEST(HomeDirectory, DisplayFileNameTooLong) {
  const std::string hostHome(57, 'H');
  Bbs bbs("C:\\" + hostHome + "\\", hostHome);
  bbstest::writeFile(bbs.home() / "DISPLAY" / "DIRSALL.BB", "a file of the sysop's");
  auto before = bbstest::snapshot(bbs.dir.path);
  bbstest::RunResult result = bbs.run();
  EXPECT_EQ(result.exitCode, 201);
  EXPECT_EQ(result.output,
            bannerText + bbstest::reportAt(201, "0015",
                                           path(PROJECT_SOURCE_DIR) / "quorvel" / "areareport.cpp",
                                           {"rt::requireWholeName("}));
  EXPECT_EQ(before, bbstest::snapshot(bbs.dir.path));
}

// The longest display file name that is taken whole: 79 characters, a home
// directory of 60. The run writes that file, and the check says it would.
TEST(HomeDirectory, DisplayFileNameOf79Characters) {
  const std::string hostHome(56, 'H');
  Bbs bbs("C:\\" + hostHome + "\\", hostHome);
  ASSERT_EQ(("C:\\" + hostHome + "\\DISPLAY\\DIRSALL.BBS").size(), 79u);
  bbstest::RunResult check = bbs.run({"--check", "QUORVEL.CTL"});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("DIRSALL.BBS): would be created"), std::string::npos) << check.output;
  bbstest::RunResult result = bbs.run();
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(bbs.display(), header + footer("   0", "  0.0"));
}

}  // namespace
}  // namespace quorveltest

// The cause of a failure in words, for an error number and a DOS name as
// the host shows it now; and a file as messages name it.
#include <string>

#include "bbstest.h"
#include "rt/failurecause.h"
#include "rt/textfile.h"

namespace {

namespace fs = std::filesystem;

std::string cause(std::uint16_t code, const std::string& name) {
  char text[512];
  std::size_t n = rt::describeCause(code, name, text, sizeof text);
  EXPECT_EQ(n, std::string(text).size());
  return text;
}

std::string file(const std::string& name, int stream = 0) {
  char text[512];
  std::size_t n = rt::describeFile(name, stream, text, sizeof text);
  EXPECT_EQ(n, std::string(text).size());
  return text;
}

// Numbers whose words do not depend on the name.
TEST(FailureCause, WordsForNumbers) {
  struct Case {
    std::uint16_t code;
    const char* words;
  };
  for (Case c :
       {Case{4, "too many open files"}, Case{100, "read failure: the file ends inside a record"},
        Case{101, "write failure: the disk is full or the file-size limit is reached"},
        Case{106, "bad numeric format: a number that cannot be read"}, Case{152, "drive not ready"},
        Case{201, "value out of range"}, Case{215, "arithmetic overflow"}, Case{77, "error 77"},
        Case{32, "sharing violation: the file is in use"},
        Case{33, "lock violation: the file is in use"}, Case{103, "file not open"},
        Case{104, "file not open for reading"}, Case{105, "file not open for writing"},
        Case{8, "not enough memory"}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(cause(c.code, "C:\\ANY\\NAME.DAT"), c.words);
    EXPECT_EQ(cause(c.code, ""), c.words);
  }
  EXPECT_EQ(cause(2, ""), "file not found");
}

// A text cut to the room given, always ended by a zero byte.
TEST(FailureCause, CutToFit) {
  char text[8];
  EXPECT_EQ(rt::describeCause(201, "", text, sizeof text), 7u);
  EXPECT_EQ(std::string(text), "value o");
}

TEST(FailureCause, StandardStreams) {
  EXPECT_EQ(file("", 0), "standard input");
  EXPECT_EQ(file("", 1), "standard output");
}

// The words for a number that readInteger could not take go with the next
// failure of 106 on that file, once: not with another failure of the file,
// and not with a later 106 that no read noted. A field that readNumberField
// named before is not this number's name.
TEST(FailureCause, BadNumberWordsOnlyForTheNextBadNumberOfItsFile) {
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "N.TXT", "5 12a\r\n");
  std::string name = (dir / "N.TXT").string();
  rt::TextFile f;
  rt::assign(f, name);
  rt::unchecked::openRead(f);
  EXPECT_EQ(rt::readNumberField(f, "the file size"), 5);
  (void)rt::unchecked::readInteger(f);
  ASSERT_EQ(rt::ioResult(), 106);
  rt::unchecked::close(f);
  (void)rt::ioResult();
  auto line = [&](std::uint16_t code) {
    testing::internal::CaptureStderr();
    rt::writeFailureDiagnostic(code, true, name, 0, "");
    return testing::internal::GetCapturedStderr();
  };
  std::string other = line(2);
  EXPECT_NE(other.find("file not found"), std::string::npos) << other;
  EXPECT_EQ(other.find("12a"), std::string::npos) << other;
  std::string bad = line(106);
  EXPECT_NE(bad.find(", line 1: bad numeric format: the text \"12a\" is not a whole number"),
            std::string::npos)
      << bad;
  std::string again = line(106);
  EXPECT_NE(again.find("bad numeric format: a number that cannot be read"), std::string::npos)
      << again;
}

#ifndef _WIN32  // drive letters without a mapping are Windows' own drives there
TEST(FailureCause, WhatTheHostShows) {
  bbstest::TempDir dir;
  std::string root = dir.path.generic_string();
  bbstest::writeFile(dir / "BBS" / "FILE.DAT", "x");
  bbstest::writeFile(dir / "BBS" / "RO.DAT", "x");
  fs::permissions(dir / "BBS" / "RO.DAT", fs::perms::owner_read);
  bbstest::setEnvironment("DOS_DRIVE_Q", root);
  bbstest::unsetEnvironment("DOS_DRIVE_P");
  // A drive whose directory leaves no room for a name under it.
  bbstest::setEnvironment("DOS_DRIVE_R", "/" + std::string(4093, 'r'));
  struct Case {
    std::uint16_t code;
    const char* name;
    std::string words;
  };
  const Case cases[] = {
      {3, "P:\\BBS\\FILE.DAT", "drive P: is not mapped; set DOS_DRIVE_P to its host directory"},
      {2, "Q:\\BBS\\NONE.DAT", "file not found"},
      {3, "Q:\\BBS\\NOPE\\FILE.DAT", "path not found: no directory " + root + "/BBS/NOPE"},
      {3, "Q:\\BBS\\FILE.DAT\\X", "path not found: " + root + "/BBS/FILE.DAT is not a directory"},
      {3, "Q:\\BBS\\NOPE\\", "path not found: no directory " + root + "/BBS/NOPE"},
      {5, "q:\\bbs\\ro.dat", "access denied: the file is read-only"},
      {5, "Q:\\BBS", "access denied: it is a directory"},
      {5, "Q:\\BBS\\NEW.DAT", "access denied"},
      {3, "R:\\BBS\\FILE.DAT", "path not found: the name is too long for the host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cause(c.code, c.name), c.words);
  }
  // The host path in its own spelling; none where the name does not resolve.
  EXPECT_EQ(file("q:\\bbs\\file.dat"), "q:\\bbs\\file.dat (" + root + "/BBS/FILE.DAT)");
  EXPECT_EQ(file("Q:\\BBS\\NEW.DAT"), "Q:\\BBS\\NEW.DAT (" + root + "/BBS/NEW.DAT)");
  EXPECT_EQ(file("P:\\BBS\\FILE.DAT"), "P:\\BBS\\FILE.DAT");
  EXPECT_EQ(file("Q:\\NOPE\\FILE.DAT"), "Q:\\NOPE\\FILE.DAT");
  // A DOS_DRIVE_X that names no directory: the directory is named.
  bbstest::setEnvironment("DOS_DRIVE_Q", root + "/gone");
  EXPECT_EQ(cause(3, "Q:\\BBS\\FILE.DAT"), "path not found: no directory " + root + "/gone");
  bbstest::unsetEnvironment("DOS_DRIVE_Q");
  bbstest::unsetEnvironment("DOS_DRIVE_R");
}

// A relative name is shown from the current directory; the current
// directory itself as that directory.
TEST(FailureCause, RelativeNamesFromTheCurrentDirectory) {
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "NET" / "1.MSG", "x");
  fs::path saved = fs::current_path();
  fs::current_path(dir.path);
  std::string here = fs::current_path().generic_string();
  EXPECT_EQ(file("."), ". (" + here + ")");
  EXPECT_EQ(file("NET\\1.MSG"), "NET\\1.MSG (" + here + "/NET/1.MSG)");
  EXPECT_EQ(file(".\\NET"), ".\\NET (" + here + "/NET)");
  EXPECT_EQ(file("\\"), "\\ (/)");  // the root: a host path of one character
  fs::current_path(saved);
}
#endif

}  // namespace

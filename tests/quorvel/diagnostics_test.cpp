// What a failing run says on standard error beside its report: one line
// with the DOS name, the host path it resolved to and the cause in words.
// Standard output keeps the report's exact bytes, and the exit code stays.
#include <regex>
#include <string>
#include <vector>

#include "bbstree.h"

namespace quorveltest {
namespace {

using namespace std::string_literals;

#ifndef _WIN32  // host paths below are POSIX ones; Windows maps drives itself

// The host path of a file of the tree, as the line shows it.
std::string hostPath(const Bbs& bbs, const std::string& relative) {
  return (bbs.dir.path / relative).generic_string();
}

void expectReport(const bbstest::RunResult& r, int code, const char* module) {
  EXPECT_EQ(r.exitCode, code);
  char number[4];
  std::snprintf(number, sizeof number, "%03d", code);
  ASSERT_GE(r.output.size(), bannerText.size());
  EXPECT_EQ(r.output.substr(0, bannerText.size()), bannerText);
  std::regex report("Runtime error "s + number + " at " + module + ":[0-9A-F]{4}\\.\r\n");
  std::string rest = r.output.substr(bannerText.size());
  EXPECT_TRUE(std::regex_match(rest, report)) << rest;
}

TEST(Diagnostics, UnmappedDriveNamesTheVariable) {
  Bbs bbs;
  bbstest::RunOptions options = bbs.options();
  options.extraEnvironment.clear();
  options.removeEnvironment = {"DOS_DRIVE_C"};
  bbstest::RunResult r = bbstest::runProgram(QUORVEL_EXE, {"QUORVEL.CTL"}, options);
  expectReport(r, 3, "0012");
  EXPECT_EQ(r.errors,
            "quorvel: C:\\BBS\\SYSDAT2.DAT: drive C: is not mapped; set DOS_DRIVE_C to its host "
            "directory (run-time error 003)\n");
}

TEST(Diagnostics, FileFailures) {
  struct Case {
    const char* name;
    void (*setUp)(Bbs&);
    int code;
    const char* module;
    std::string dosName;
    std::string host;  // relative to the tree; empty: no host path shown
    std::string cause;
  };
  const Case cases[] = {
      {"missing file", [](Bbs& b) { bbstest::fs::remove(b.dropDirectory() / "SYSDAT2.DAT"); }, 2,
       "0012", "C:\\BBS\\SYSDAT2.DAT", "BBS/SYSDAT2.DAT", "file not found"},
      {"read-only file",
       [](Bbs& b) {
         bbstest::fs::permissions(b.home() / "MWORK" / "FAREA.DAT", bbstest::fs::perms::owner_read);
       },
       5, "0014", "C:\\BBS\\MWORK\\FAREA.DAT", "BBS/MWORK/FAREA.DAT",
       "access denied: the file is read-only"},
      {"a directory where a file belongs",
       [](Bbs& b) {
         bbstest::fs::remove(b.home() / "MWORK" / "USERS.SUP");
         bbstest::fs::create_directory(b.home() / "MWORK" / "users.sup");
       },
       5, "0014", "C:\\BBS\\MWORK\\USERS.SUP", "BBS/MWORK/users.sup",
       "access denied: it is a directory"},
      {"missing directory", [](Bbs& b) { bbstest::fs::remove_all(b.home() / "DISPLAY"); }, 3,
       "0010", "C:\\BBS\\DISPLAY\\DIRSALL.BBS", "", ""},
      {"control file missing, found from the current directory",
       [](Bbs& b) { bbstest::fs::remove(b.dir / "QUORVEL.CTL"); }, 2, "0011", "QUORVEL.CTL",
       "QUORVEL.CTL", "file not found"},
      {"bad number in the drop file",
       [](Bbs& b) { b.writeDrop("12a\r\nJANE\r\nPORTLAND\r\n10\r\n"); }, 106, "0013",
       "C:\\BBS\\VARNIK.SYS", "BBS/VARNIK.SYS", "bad numeric format: a number that cannot be read"},
      {"user number out of range", [](Bbs& b) { b.writeDrop("0\r\nJANE\r\nPORTLAND\r\n10\r\n"); },
       201, "0013", "C:\\BBS\\VARNIK.SYS", "BBS/VARNIK.SYS", "value out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    c.setUp(bbs);
    bbstest::RunResult r = bbs.run();
    expectReport(r, c.code, c.module);
    char number[4];
    std::snprintf(number, sizeof number, "%03d", c.code);
    std::string cause =
        c.cause.empty() ? "path not found: no directory " + hostPath(bbs, "BBS/DISPLAY") : c.cause;
    std::string file = c.dosName + (c.host.empty() ? "" : " (" + hostPath(bbs, c.host) + ")");
    EXPECT_EQ(r.errors, "quorvel: " + file + ": " + cause + " (run-time error " + number + ")\n");
  }
}
#endif

// The drop file's own message stays on standard output; the line on
// standard error says why the file could not be opened.
TEST(Diagnostics, DropFileMissing) {
  Bbs bbs;
  bbstest::fs::remove(bbs.dropDirectory() / "VARNIK.SYS");
  bbstest::RunResult r = bbs.run();
  EXPECT_EQ(r.exitCode, 9);
  EXPECT_EQ(r.output, bannerText + "ERROR:  VARNIK.SYS was not found.\r\n");
  EXPECT_EQ(r.errors.rfind("quorvel: C:\\BBS\\VARNIK.SYS (", 0), 0u) << r.errors;
  EXPECT_NE(r.errors.find("VARNIK.SYS): file not found (exit code 9)\n"), std::string::npos)
      << r.errors;
}

// A clean run of DOS-made input says nothing on standard error.
TEST(Diagnostics, NothingOnACleanRun) {
  Bbs bbs;
  bbs.setAreas({{0, 0, "Uploads", "C:\\BBS\\UPLOADS.LST"}});
  bbs.writeList("BBS/UPLOADS.LST", listEntry("NEWFILE.ZIP", 1000));
  bbstest::RunResult r = bbs.run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.errors, "");
}

}  // namespace
}  // namespace quorveltest

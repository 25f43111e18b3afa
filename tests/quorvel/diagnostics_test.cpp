// What a failing run says on standard error beside its report: one line
// with the DOS name, the host path it resolved to and the cause in words.
// Standard output keeps the report's exact bytes, and the exit code stays.
#ifndef _WIN32
#include <unistd.h>
#endif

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
    std::string at = "";  // after the file: where in it (", line 1")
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
       "C:\\BBS\\VARNIK.SYS", "BBS/VARNIK.SYS",
       "bad numeric format: the user number \"12a\" is not a whole number", ", line 1"},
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
    std::string file =
        c.dosName + (c.host.empty() ? "" : " (" + hostPath(bbs, c.host) + ")") + c.at;
    EXPECT_EQ(r.errors, "quorvel: " + file + ": " + cause + " (run-time error " + number + ")\n");
  }
}
#endif

#ifndef _WIN32
// A number that cannot be read: the line names the file's line, the text
// found and the field, and tells a number too large for 32 bits from one
// that is no number. Standard output (the report) and the exit code stay.
TEST(Diagnostics, BadNumbersNameTheLineTheTextAndTheField) {
  struct Case {
    const char* name;
    std::string list;  // the area's list; empty: the list is fine
    std::string drop;  // the drop file; empty: the usual one
    const char* lineEnds;
    std::string line;  // standard error, with ROOT for the tree
  };
  const std::string listFile = "quorvel: C:\\LISTS\\UTILS.LST (ROOT/LISTS/UTILS.LST)";
  const std::string dropFile = "quorvel: C:\\BBS\\VARNIK.SYS (ROOT/BBS/VARNIK.SYS)";
  const std::string goodEntry = listEntry("A.ZIP", 100);
  const Case cases[] = {
      {"a thousands separator", goodEntry + "B.ZIP         98,304  03-12-95\r\n", "", "dos",
       listFile + ", line 2: bad numeric format: the file size \"98,304\" is not a whole number"},
      {"more than 32 bits", goodEntry + goodEntry + "C.ZIP         5000000000\r\n", "", "dos",
       listFile + ", line 3: bad numeric format: the file size \"5000000000\" does not fit in 32 "
                  "bits"},
      {"hexadecimal wider than 32 bits", "D.ZIP         $1234abCD9\r\n", "", "dos",
       listFile + ", line 1: bad numeric format: the file size \"$1234abCD9\" does not fit in "
                  "32 bits"},
      {"a size on the line after a short entry", "\r\nE.ZIP       1x\r\n", "", "dos",
       listFile + ", line 2: bad numeric format: the file size \"1x\" is not a whole number"},
      {"LF lines under DOS_LINE_ENDS=any", "A.ZIP         100\nB.ZIP         1x\n", "", "any",
       listFile + ", line 2: bad numeric format: the file size \"1x\" is not a whole number"},
      {"a word for the security level", "", "1\r\nJANE\r\nPORTLAND\r\nfifty\r\n", "dos",
       dropFile + ", line 4: bad numeric format: the security level \"fifty\" is not a whole "
                  "number"},
      {"the security level after a blank line 4", "", "1\r\nJANE\r\nPORTLAND\r\n\r\nten\r\n", "dos",
       dropFile + ", line 5: bad numeric format: the security level \"ten\" is not a whole "
                  "number"},
      {"a user number too large", "", "99999999999\r\nJANE\r\nPORTLAND\r\n10\r\n", "dos",
       dropFile + ", line 1: bad numeric format: the user number \"99999999999\" does not fit in "
                  "32 bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    bbs.setAreas({{0, 0, "Utilities", "C:\\LISTS\\UTILS.LST"}});
    bbs.writeList("LISTS/UTILS.LST", c.list.empty() ? goodEntry : c.list);
    if (!c.drop.empty()) bbs.writeDrop(c.drop);
    bbstest::RunOptions options = bbs.options();
    options.extraEnvironment.push_back(std::string("DOS_LINE_ENDS=") + c.lineEnds);
    bbstest::RunResult r = bbstest::runProgram(QUORVEL_EXE, {"QUORVEL.CTL"}, options);
    expectReport(r, 106, c.list.empty() ? "0013" : "0015");
    EXPECT_EQ(bbstest::rootShown(r.errors, bbs.dir.path), c.line + " (run-time error 106)\n");
  }
}

// An argument that starts with "-" and names no file is most likely a
// misspelt option: its report stays, and the line says so. A file of that
// name is a control file as any other.
TEST(Diagnostics, ArgumentThatLooksLikeAnOption) {
  Bbs bbs;
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const Case cases[] = {
      {{"--chek", "X"},
       "quorvel: warning: only the first argument is used; ignored: X\n"
       "quorvel: --chek (ROOT/--chek): file not found; no such option; see --help (run-time error "
       "002)\n"},
      {{"-v"},
       "quorvel: -v (ROOT/-v): file not found; no such option; see --help (run-time error "
       "002)\n"},
      {{"-"}, "quorvel: - (ROOT/-): file not found (run-time error 002)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    bbstest::RunResult r = bbs.run(c.arguments);
    expectReport(r, 2, "0011");
    EXPECT_EQ(bbstest::rootShown(r.errors, bbs.dir.path), c.errors);
  }
  bbstest::fs::copy_file(bbs.dir / "QUORVEL.CTL", bbs.dir / "-x");
  bbstest::RunResult r = bbs.run({"-x"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.errors, "");
}

// A display directory that may not be written is named as the cause, not
// the display file (run as nobody: root may write anywhere).
TEST(Diagnostics, DisplayDirectoryThatMayNotBeWritten) {
  if (geteuid() != 0 || bbstest::underEmulator()) {
    GTEST_SKIP() << "needs root to start the program as nobody, and a native program";
  }
  Bbs bbs;
  namespace fs = bbstest::fs;
  fs::permissions(bbs.dir.path, fs::perms::all);
  for (const auto& entry : fs::recursive_directory_iterator(bbs.dir.path)) {
    fs::permissions(entry.path(),
                    entry.is_directory()
                        ? fs::perms::all
                        : fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  }
  fs::permissions(bbs.home() / "DISPLAY", fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
  bbstest::Launch asNobody = bbs.launch();
  asNobody.uid = 65534;
  asNobody.gid = 65534;
  bbstest::RunResult r = bbstest::runProgram(QUORVEL_EXE, {"QUORVEL.CTL"}, asNobody);
  expectReport(r, 5, "0010");
  EXPECT_EQ(bbstest::rootShown(r.errors, bbs.dir.path),
            "quorvel: C:\\BBS\\DISPLAY\\DIRSALL.BBS (ROOT/BBS/DISPLAY/DIRSALL.BBS): access "
            "denied: the directory ROOT/BBS/DISPLAY may not be written (run-time error 005)\n");
  EXPECT_FALSE(fs::exists(bbs.displayFile()));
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

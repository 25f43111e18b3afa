// quorvel --check on the sample BBS and on broken copies of it: the lines
// it prints, its exit code (that of a real run on the same tree), and a tree
// left byte for byte as it was.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "bbstree.h"
#ifndef _WIN32
#include "opentrace.h"
#endif

namespace quorveltest {
namespace {

namespace fs = bbstest::fs;

// The sample BBS (bbstest::SampleBbs), mapped as drive C: unless a run
// says otherwise.
struct SampleBbs {
  // The sample tree itself. It must stay declared ahead of root, because members are initialised
  // in declaration order and root is bound to a part of it. A copy of this struct would keep a
  // root that refers to the first object's directory, so the tests make one of their own and use
  // it in place.
  bbstest::SampleBbs sample;
  const bbstest::TempDir& root = sample.root;

  path bbs() const { return sample.bbs(); }

  // Builds the launch settings for one run from the sample's own. With mapped false the program
  // has no host directory for C:, so names on that drive cannot be resolved; environment holds
  // further NAME=value entries.
  bbstest::Launch options(bool mapped = true, std::vector<std::string> environment = {}) const {
    bbstest::Launch launch = sample.launch();
    // The extra entries go in front so that the drive mapping stays last, where the pop_back below
    // expects it. Appending them would make an unmapped run drop one of the caller's settings and
    // keep the mapping.
    launch.extraEnvironment.insert(launch.extraEnvironment.begin(), environment.begin(),
                                   environment.end());
    // A DOS_LINE_ENDS set in the tester's own shell would change how LF-only files are read and so
    // the expected lines. A test that wants the setting passes it through environment, and relies
    // on such an entry taking effect although the name is in this list too.
    launch.removeEnvironment = {"DOS_LINE_ENDS"};
    if (!mapped) {
      // Taking the entry out is half of the work: a DOS_DRIVE_C inherited from the tester's
      // environment would still map the drive, so the name goes on the removal list as well.
      launch.extraEnvironment.pop_back();  // the drive mapping, last
      launch.removeEnvironment.push_back("DOS_DRIVE_C");
    }
    return launch;
  }

  bbstest::RunResult run(std::vector<std::string> arguments, bool mapped = true,
                         std::vector<std::string> environment = {}) const {
    return bbstest::runProgram(QUORVEL_EXE, arguments, options(mapped, environment));
  }

  // The check's output with the temporary directory shown as ROOT.
  std::string checkOutput(const bbstest::RunResult& result) const {
    // The temporary directory has another name in another run, so the expected texts are written
    // with ROOT in its place and the output is brought to that form before it is compared.
    return bbstest::rootShown(result.output, root.path);
  }
};

const auto lines = bbstest::crLfLines;

// True when some line of output begins with start: either right after a CR LF or at the very
// beginning, which rfind with position 0 tests without searching further. The mark in the first
// column is part of the match, so "  drop file:" does not match a line "! drop file:". A start
// that itself ends in "\r\n" pins the line to its end.
bool hasLine(const std::string& output, const std::string& start) {
  return output.find("\r\n" + start) != std::string::npos || output.rfind(start, 0) == 0;
}

TEST(Check, SampleBbsIsExplainedAndLeftAlone) {
#ifdef _WIN32
  GTEST_SKIP() << "the sample's binary files are made by a Python script of the build machine";
#endif
  SampleBbs sample;
  auto before = bbstest::snapshot(sample.root.path);
  // Here the control file is named with its drive, so the name itself goes through the mapping of
  // C:. The broken set-ups below use the bare name instead, which works without one.
  bbstest::RunResult result = sample.run({"--check", "C:\\BBS\\QUORVEL.CTL"});
  // The exit code is 0 although one line is marked: a missing file list leaves its area with 0
  // files and does not end a run.
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.errors, "");
  // The common start of the list lines. Each use puts two characters before it, either two blanks
  // or the mark "! ". Area 7's missing list is marked because the caller sees that area; the
  // missing lists of areas 5, 9 and 10 are not, since the caller does not. Area 11 is written out
  // in full because its path is in lower case in the area file.
  const std::string list = "  list: C:\\BBS\\FILES\\";
  // The numbers hang together: 5 records of 81 bytes and 76 more make 481. The caller's flags take
  // 54 bytes, so user 3 starts at (3 - 1) * 54 = 108. Flags are set for areas 5 and 10 too, but
  // those go by security level; the flag decides for areas with access mode 1. The nine areas seen
  // have 5 + 4 + 5 + 3 + 4 + 0 + 2 + 5 + 1 = 29 files, and their sizes add up to 18.1 MB. Changing
  // the sample means working these out again.
  EXPECT_EQ(
      sample.checkOutput(result),
      lines({
          "  quorvel --check: what a run would read, in its order; nothing is written",
          "  settings file: none (BBS_DOS_TOOLS_CONF is empty)",
          "  setting DOS_DRIVE_C=ROOT: from the environment",
          "  control file: C:\\BBS\\QUORVEL.CTL (ROOT/BBS/QUORVEL.CTL): 27 bytes, 4 lines, CR LF",
          "  drop directory (control line 1): \"C:\\BBS\\\"",
          "  system file: C:\\BBS\\SYSDAT2.DAT (ROOT/BBS/SYSDAT2.DAT): 481 bytes, 5 records of 81 "
          "bytes and 76 bytes more",
          "  home directory (SYSDAT2.DAT): \"C:\\BBS\\\"",
          "  conference file: C:\\BBS\\MWORK\\MCONF.DAT (ROOT/BBS/MWORK/MCONF.DAT): 768 bytes, 3 "
          "records of 256 bytes",
          "  conferences: 3",
          "  area file: C:\\BBS\\MWORK\\FAREA.DAT (ROOT/BBS/MWORK/FAREA.DAT): 15360 bytes, 12 "
          "records of 1280 bytes",
          "  file areas: 12",
          "  drop file: C:\\BBS\\VARNIK.SYS (ROOT/BBS/VARNIK.SYS): 51 bytes, 7 lines, CR LF",
          "  user number (drop file line 1): 3",
          "  user supplement file: C:\\BBS\\MWORK\\USERS.SUP (ROOT/BBS/MWORK/USERS.SUP): 270 "
          "bytes, 135 records of 2 bytes",
          "  the caller's area flags (record of 54 bytes at byte 108): set for areas 5, 8, 10, 12",
          "  security level (drop file line 4): 20",
          "  display file: C:\\BBS\\DISPLAY\\DIRSALL.BBS (ROOT/BBS/DISPLAY/DIRSALL.BBS): would "
          "be created (its directory is there)",
          "  display file's first text (control line 4): \"^L\"",
          "  area 1 \"General Uploads\": seen (security level 20 >= 10)",
          "  " + list +
              "UPLOADS.LST (ROOT/BBS/FILES/UPLOADS.LST): 5 files, 1.1 MB; 464 bytes, 7 lines, CR "
              "LF",
          "  area 2 \"MS-DOS Utilities\": seen (security level 20 >= 10)",
          "  " + list +
              "UTILS.LST (ROOT/BBS/FILES/UTILS.LST): 4 files, 0.4 MB; 263 bytes, 4 lines, CR LF",
          "  area 3 \"Communications & Terminal Programs\": seen (security level 20 >= 10)",
          "  " + list +
              "COMM.LST (ROOT/BBS/FILES/COMM.LST): 5 files, 2.4 MB; 439 bytes, 7 lines, CR LF",
          "  area 4 \"BBS Doors and Online Games\": seen (security level 20 >= 20)",
          "  " + list +
              "DOORS.LST (ROOT/BBS/FILES/DOORS.LST): 3 files, 1.6 MB; 168 bytes, 3 lines, CR LF",
          "  area 5 \"Sysop Tools (Co-Sysops only)\": not seen (security level 20 < 80)",
          "  " + list +
              "SYSOP.LST (ROOT/BBS/FILES/SYSOP.LST): cannot be read: file not found "
              "(2); a caller who sees the area gets 0 files",
          "  area 6 \"Programming: Pascal and C Sources\": seen (security level 20 >= 10)",
          "  " + list +
              "PROG.LST (ROOT/BBS/FILES/PROG.LST): 4 files, 3.3 MB; 256 bytes, 4 lines, CR LF",
          "  area 7 \"Windows 3.1 Programs\": seen (security level 20 >= 10)",
          "! " + list +
              "WIN31.LST (ROOT/BBS/FILES/WIN31.LST): cannot be read: file not found "
              "(2); the area shows 0 files",
          "  area 8 \"FidoNet Nodelists and Difference Files\": seen (access mode 1, the "
          "caller's flag is set)",
          "  " + list +
              "NODELIST.LST (ROOT/BBS/FILES/NODELIST.LST): 2 files, 1.8 MB; 118 bytes, "
              "2 lines, CR LF",
          "  area 9 \"Registered Users Only\": not seen (access mode 1, the caller's flag is not "
          "set)",
          "  " + list +
              "REGONLY.LST (ROOT/BBS/FILES/REGONLY.LST): cannot be read: file not "
              "found (2); a caller who sees the area gets 0 files",
          "  area 10 \"GIF Graphics\": not seen (security level 20 < 30)",
          "  " + list +
              "GIF.LST (ROOT/BBS/FILES/GIF.LST): cannot be read: file not found (2); a "
              "caller who sees the area gets 0 files",
          "  area 11 \"Games: Shareware Arcade\": seen (security level 20 >= -1)",
          "    list: c:\\bbs\\files\\games.lst (ROOT/BBS/FILES/GAMES.LST): 5 files, 7.5 MB; 391 "
          "bytes, 6 lines, CR LF",
          "  area 12 \"New Uploads (not yet checked)\": seen (access mode 1, the caller's flag "
          "is set)",
          "  " + list +
              "NEWUP.LST (ROOT/BBS/FILES/NEWUP.LST): 1 file, 0.0 MB; 64 bytes, 1 line, CR LF",
          "  totals of the areas seen: 9 areas, 29 files, 18.1 MB",
          "! result: a real run would succeed (exit code 0); 1 line above marked \"!\"",
      }));
  EXPECT_EQ(bbstest::snapshot(sample.root.path), before);
  // Equal snapshots would also result if the sample came with a display file of its own. This
  // shows that there is none, as the line "would be created" claims.
  EXPECT_FALSE(fs::exists(sample.bbs() / "DISPLAY" / "DIRSALL.BBS"));
}

// One broken set-up: what is done to the sample, the exit code of the check
// and of a real run, and the start of the lines that name each problem.
struct Broken {
  // Becomes the last part of the test's name, so it must be unique among the cases and made of
  // letters, digits or underscores, as GoogleTest requires.
  const char* name;
  // Gets the host path of the BBS directory in a fresh sample and changes files there. It runs
  // before the snapshot is taken, so its own changes do not count as the program's.
  std::function<void(const path& bbs)> breakIt;
  // False runs the program without a host directory for drive C:.
  bool mapped;
  // Where several problems would end a run, the first one in the run's order decides: with the
  // drive unmapped it is the system file's 3, not the 9 that the drop file's line speaks of.
  int exitCode;
  // Line starts as hasLine takes them, with ROOT for the temporary directory. They are looked up
  // one by one, so their order here is not tested, and other marked lines in the output do not
  // fail the case. Unmarked lines may stand here too, to show what the check still tells after a
  // problem.
  std::vector<std::string> problems;
};

// Rewrites the file without its CR bytes, wherever they stand. The drop file of 7 CR LF lines thus
// shrinks from 51 to 44 bytes, the size that the expected lines give.
void lfOnly(const path& file) {
  std::string text = bbstest::readFile(file);
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  bbstest::writeFile(file, out);
}

// Takes the write permission from owner, group and others and leaves the remaining bits alone.
// Content has to be written before this is called.
void readOnly(const path& file) {
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// The table is built at the first call and kept for the rest of the program, so it does not depend
// on the order in which other static objects are initialised.
const std::vector<Broken>& brokenCases() {
  static const std::vector<Broken> cases = {
      {"MissingDropFile",
       [](const path& bbs) { fs::remove(bbs / "VARNIK.SYS"); },
       true,
       9,
       {"! drop file: C:\\BBS\\VARNIK.SYS (ROOT/BBS/VARNIK.SYS): file not found (2); a real run "
        "shows \"ERROR:  VARNIK.SYS was not found.\" and ends with exit code 9",
        "  security level: not read: there is no drop file",
        "  area 1 \"General Uploads\": seen or not: unknown (the security level is not known)"}},
      {"UnmappedDrive",
       [](const path&) {},
       false,
       3,
       {"! system file: C:\\BBS\\SYSDAT2.DAT: drive C: is not mapped; set DOS_DRIVE_C to its "
        "host directory (3); a real run ends here with Runtime error 003 at 0012:",
        "! drop file: C:\\BBS\\VARNIK.SYS: drive C: is not mapped; set DOS_DRIVE_C to its host "
        "directory (3); a real run shows \"ERROR:  VARNIK.SYS was not found.\" and "
        "ends with exit code 9",
        "  MWORK\\MCONF.DAT and MWORK\\FAREA.DAT: not read: the home directory is not known",
        "  user supplement file MWORK\\USERS.SUP: not read: it needs the home directory, both "
        "counts and the user number",
        "  areas: not read: the home directory is not known"}},
      {"LfOnlyDropFile",
       [](const path& bbs) { lfOnly(bbs / "VARNIK.SYS"); },
       true,
       0,
       {"! drop file: C:\\BBS\\VARNIK.SYS (ROOT/BBS/VARNIK.SYS): 44 bytes, 7 lines, LF only: DOS "
        "text needs CR LF, a lone LF does not end a line (or set DOS_LINE_ENDS=any)",
        "  security level (drop file line 4): 0",
        "  area 1 \"General Uploads\": not seen (security level 0 < 10)"}},
      {"ReadOnlyDisplayFile",
       [](const path& bbs) {
         // The file needs some content first: the snapshot then shows that the check leaves it as
         // it was. The totals line is expected as well, because the check goes on through the
         // areas although a real run would end at this file.
         bbstest::writeFile(bbs / "DISPLAY" / "DIRSALL.BBS", "yesterday's list");
         readOnly(bbs / "DISPLAY" / "DIRSALL.BBS");
       },
       true,
       5,
       {"! display file: C:\\BBS\\DISPLAY\\DIRSALL.BBS (ROOT/BBS/DISPLAY/DIRSALL.BBS): cannot be "
        "written: access denied: the file is read-only (5); a real run ends here "
        "with Runtime error 005 at 0010:",
        "  totals of the areas seen: 9 areas, 29 files, 18.1 MB"}},
      {"UnreadableList",
       [](const path& bbs) {
         // The list has to go before a directory can take its name. The area then counts 0 files
         // instead of 4, so the totals fall from 29 files and 18.1 MB to 25 files and 17.7 MB,
         // while the exit code stays 0.
         fs::remove(bbs / "FILES" / "UTILS.LST");
         fs::create_directory(bbs / "FILES" / "UTILS.LST");
       },
       true,
       0,
       {"!   list: C:\\BBS\\FILES\\UTILS.LST (ROOT/BBS/FILES/UTILS.LST): cannot be read: access "
        "denied: it is a directory (5); the area shows 0 files",
        "  totals of the areas seen: 9 areas, 25 files, 17.7 MB"}},
      {"ListWithBadSize",
       [](const path& bbs) {
         // DOOR.ZIP and six blanks fill the 14 characters of the name column, so "12x" is what is
         // read as the size. The line expected for area 6 shows that the check goes on past the
         // list of area 4, at which a real run ends.
         bbstest::writeFile(bbs / "FILES" / "DOORS.LST", "DOOR.ZIP      12x\r\n");
       },
       true,
       106,
       {"!   list: C:\\BBS\\FILES\\DOORS.LST (ROOT/BBS/FILES/DOORS.LST): bad numeric format: "
        "a number that cannot be read (106); a real run ends here with Runtime error 106 at 0015:",
        "  area 6 \"Programming: Pascal and C Sources\": seen (security level 20 >= 10)"}},
      // A name present in two spellings: the run takes one, and the check
      // says which (the one as written, where there is one).
      {"NamesInTwoSpellings",
       [](const path& bbs) {
         // The second spelling has other content, one file of size 1. The expected 4 files and 263
         // bytes therefore prove that UTILS.LST was the one read. The copy of the area file below
         // has the same bytes, so there the note about the spelling is the evidence.
         bbstest::writeFile(bbs / "FILES" / "Utils.Lst", "ANOTHER.ZIP   1\r\n");
         fs::copy_file(bbs / "MWORK" / "FAREA.DAT", bbs / "MWORK" / "farea.dat");
       },
       true,
       0,
       {"! area file: C:\\BBS\\MWORK\\FAREA.DAT (ROOT/BBS/MWORK/FAREA.DAT): 15360 bytes, 12 "
        "records of 1280 bytes; also present as farea.dat in its directory: a run uses FAREA.DAT",
        "!   list: C:\\BBS\\FILES\\UTILS.LST (ROOT/BBS/FILES/UTILS.LST): 4 files, 0.4 MB; 263 "
        "bytes, 4 lines, CR LF; also present as Utils.Lst in its directory: a run uses "
        "UTILS.LST\r\n"}},
      // The drop directory written with "/": the name's directory part ends
      // at its last "/".
      {"SpellingsOfANameWrittenWithSlashes",
       [](const path& bbs) {
         // Cutting at the first CR LF, and keeping it, replaces the first control line alone; the
         // lines after it stay as they are. The two cases below use the same step.
         std::string control = bbstest::readFile(bbs / "QUORVEL.CTL");
         bbstest::writeFile(bbs / "QUORVEL.CTL", "C:/BBS/" + control.substr(control.find("\r\n")));
         fs::copy_file(bbs / "VARNIK.SYS", bbs / "varnik.sys");
       },
       true,
       0,
       {"! drop file: C:/BBS/VARNIK.SYS (ROOT/BBS/VARNIK.SYS): 51 bytes, 7 lines, CR LF; also "
        "present as varnik.sys in its directory: a run uses VARNIK.SYS\r\n"}},
      // The drop directory written as a drive alone: the name's directory
      // part ends at its colon.
      {"SpellingsOfANameAfterADriveColon",
       [](const path& bbs) {
         std::string control = bbstest::readFile(bbs / "QUORVEL.CTL");
         // The file names are appended directly to this line, so the drop file becomes
         // "C:VARNIK.SYS", which is looked for in the directory mapped as C: and not in BBS.
         bbstest::writeFile(bbs / "QUORVEL.CTL", "C:" + control.substr(control.find("\r\n")));
         for (const char* name : {"VARNIK.SYS", "SYSDAT2.DAT"}) {
           fs::copy_file(bbs / name, bbs.parent_path() / name);
         }
         fs::copy_file(bbs / "VARNIK.SYS", bbs.parent_path() / "varnik.sys");
       },
       true,
       0,
       {"! drop file: C:VARNIK.SYS (ROOT/VARNIK.SYS): 51 bytes, 7 lines, CR LF; also present as "
        "varnik.sys in its directory: a run uses VARNIK.SYS\r\n"}},
      // The drop directory left empty: the drop file is in the current
      // directory, whose other spellings the check lists too.
      {"SpellingsInTheCurrentDirectory",
       [](const path& bbs) {
         std::string control = bbstest::readFile(bbs / "QUORVEL.CTL");
         // What is left begins with the line end, so the first control line is empty and the drop
         // file's name has no directory part. The program runs in the BBS directory, where both
         // files already lie, so nothing has to be copied to another place but the second
         // spelling.
         bbstest::writeFile(bbs / "QUORVEL.CTL", control.substr(control.find("\r\n")));
         fs::copy_file(bbs / "VARNIK.SYS", bbs / "varnik.sys");
       },
       true,
       0,
       {"! drop file: VARNIK.SYS (ROOT/BBS/VARNIK.SYS): 51 bytes, 7 lines, CR LF; also present "
        "as varnik.sys in its directory: a run uses VARNIK.SYS\r\n"}},
      // Tabs in the name column: the size is read from its 15th character on.
      {"TabInTheNameColumn",
       [](const path& bbs) {
         bbstest::writeFile(bbs / "FILES" / "DOORS.LST",
                            "FILE.ZIP\t\t12345   03-12-95\r\n  more\r\nA\tB           7\r\n");
       },
       true,
       0,
       {"!   list: C:\\BBS\\FILES\\DOORS.LST (ROOT/BBS/FILES/DOORS.LST): 2 files, 0.0 MB; 53 "
        "bytes, 3 lines, CR LF; a tab in the name column (the first 14 characters) of line 1 and 1 "
        "more: the size is read after the 14th character, not after the tab\r\n"}},
      {"MissingUserSupplement",
       [](const path& bbs) { fs::remove(bbs / "MWORK" / "USERS.SUP"); },
       true,
       2,
       {"! user supplement file: C:\\BBS\\MWORK\\USERS.SUP (ROOT/BBS/MWORK/USERS.SUP): file not "
        "found (2); a real run ends here with Runtime error 002 at 0014:",
        "  security level (drop file line 4): 20",
        "  area 8 \"FidoNet Nodelists and Difference Files\": seen or not: unknown (access mode "
        "1, the caller's flags are not known)"}},
      {"EverythingAtOnce",
       [](const path& bbs) {
         // The exit code is the 9 of the missing drop file, not the 5 of the read-only display
         // file, which a run would reach later. The check must still report the problems behind
         // the first one, down to the lists.
         fs::remove(bbs / "VARNIK.SYS");
         lfOnly(bbs / "FILES" / "COMM.LST");
         bbstest::writeFile(bbs / "DISPLAY" / "DIRSALL.BBS", "old");
         readOnly(bbs / "DISPLAY" / "DIRSALL.BBS");
         fs::remove(bbs / "FILES" / "UTILS.LST");
         fs::create_directory(bbs / "FILES" / "UTILS.LST");
       },
       true,
       9,
       {"! drop file: C:\\BBS\\VARNIK.SYS", "! display file: C:\\BBS\\DISPLAY\\DIRSALL.BBS",
        "!   list: C:\\BBS\\FILES\\UTILS.LST", "!   list: C:\\BBS\\FILES\\COMM.LST",
        "! result: a real run would end with exit code 9; 8 lines above marked \"!\""}},
  };
  return cases;
}

// GoogleTest finds this by its name and the parameter's type, so it must stay in the namespace of
// Broken. Without it a failure would show the case as raw bytes.
void PrintTo(const Broken& broken, std::ostream* os) {
  *os << broken.name;
}

// Has no state of its own: it ties the tests written with TEST_P to the table, so that both of
// them run once for each broken set-up.
class BrokenSetUp : public testing::TestWithParam<Broken> {};

TEST_P(BrokenSetUp, EveryProblemNamedNothingWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "the sample's binary files are made by a Python script of the build machine";
#endif
  const Broken& broken = GetParam();
  SampleBbs sample;
  // Break first, then take the snapshot: the tree to be left alone is the broken one.
  broken.breakIt(sample.bbs());
  auto before = bbstest::snapshot(sample.root.path);
  // The control file by its name in the current directory, which needs no
  // drive mapping.
  bbstest::RunResult result = sample.run({"--check", "QUORVEL.CTL"}, broken.mapped);
  std::string output = sample.checkOutput(result);
  EXPECT_EQ(result.exitCode, broken.exitCode) << output;
  EXPECT_EQ(result.errors, "") << "the check tells on standard output alone";
  for (const std::string& problem : broken.problems) {
    EXPECT_TRUE(hasLine(output, problem)) << "no line starting\n" << problem << "\nin\n" << output;
  }
  // This has to come before the real run below, which may write the display file into the same
  // tree.
  EXPECT_EQ(bbstest::snapshot(sample.root.path), before);

  // A real run on the same tree ends the same way.
  bbstest::RunResult real = sample.run({"QUORVEL.CTL"}, broken.mapped);
  EXPECT_EQ(real.exitCode, broken.exitCode) << real.output;
}

// The function passed last gives the tests readable names, such as
// Sample/BrokenSetUp.EveryProblemNamedNothingWritten/UnmappedDrive, instead of numbers. The TEST_P
// further down gets the same cases, since GoogleTest pairs tests and values when it starts up.
INSTANTIATE_TEST_SUITE_P(Sample, BrokenSetUp, testing::ValuesIn(brokenCases()),
                         [](const testing::TestParamInfo<Broken>& info) {
                           return std::string(info.param.name);
                         });

// With DOS_LINE_ENDS=any an LF-only drop file reads as its CR LF twin: its
// style is told, and it is no problem.
TEST(Check, LfOnlyDropFileUnderAnyLineEnds) {
#ifdef _WIN32
  GTEST_SKIP() << "the sample's binary files are made by a Python script of the build machine";
#endif
  SampleBbs sample;
  lfOnly(sample.bbs() / "VARNIK.SYS");
  bbstest::RunResult result = sample.run({"--check", "QUORVEL.CTL"}, true, {"DOS_LINE_ENDS=any"});
  std::string output = sample.checkOutput(result);
  EXPECT_EQ(result.exitCode, 0) << output;
  EXPECT_TRUE(hasLine(output,
                      "  drop file: C:\\BBS\\VARNIK.SYS (ROOT/BBS/VARNIK.SYS): 44 bytes, "
                      "7 lines, LF only (read as CR LF: DOS_LINE_ENDS=any)\r\n"))
      << output;
  // The case LfOnlyDropFile above gives the same file without the setting: there the fourth line
  // is not found and the level is 0.
  EXPECT_TRUE(hasLine(output, "  security level (drop file line 4): 20\r\n")) << output;
  // The one marked line is that of the missing WIN31.LST, which the untouched sample has too, so
  // the drop file adds none.
  EXPECT_TRUE(hasLine(output, "! result: a real run would succeed (exit code 0); 1 line above"))
      << output;
}

// A tree without problems: no line marked "!", the result line either.
TEST(Check, CleanTreeMarksNoLine) {
  Bbs bbs;
  // Minimum security 0 and access mode 0 let the caller, at level 10, see the area. Its list must
  // exist, as written next: a missing list of an area that is seen would be marked.
  bbs.setAreas({Area{0, 0, "Uploads", "C:\\BBS\\UPLOADS.LST"}});
  bbs.writeList("BBS/UPLOADS.LST", listEntry("NEWFILE.ZIP", 2097120));
  bbstest::RunResult result = bbs.run({"--check", "QUORVEL.CTL"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.find("\r\n!"), std::string::npos) << result.output;
  // Begins with the line end and two blanks, so that a result line with the mark would not match,
  // and ends with the line end, so that nothing may follow it.
  const std::string last = "\r\n  result: a real run would succeed (exit code 0)\r\n";
  // The sizes are unsigned: with a shorter output the subtraction below would wrap round and
  // substr would throw, so the test stops here instead.
  ASSERT_GE(result.output.size(), last.size());
  EXPECT_EQ(result.output.substr(result.output.size() - last.size()), last) << result.output;
}

// A small tree, every line: one record, line and file are each told in the
// singular, and the caller's area flags as none, one area or several.
TEST(Check, SmallTreeExplainedWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "the host paths are compared in their POSIX form";
#endif
  const std::string notSeen = "not seen (access mode 1, the caller's flag is not set)";
  const std::string seen = "seen (access mode 1, the caller's flag is set)";
  // One setting of the caller's two area flags and the parts of the output that depend on it; the
  // other lines are the same in all the cases.
  struct Case {
    std::vector<std::uint16_t> flags;  // of areas 1 and 2
    std::string told;                  // the flags line's end
    std::string area1;                 // whether the caller sees the areas
    std::string area2;
    std::string totals;
  };
  // Area 1 has one file of 2097152 bytes, which is 2 * 1024 * 1024 or 2.0 MB. Area 2 has two files
  // of 3072 bytes together, which show as 0.0 MB. With both areas seen that makes 3 files and 2.0
  // MB.
  const Case cases[] = {
      {{0, 0}, "none set", notSeen, notSeen, "0 areas, 0 files, 0.0 MB"},
      {{0, 1}, "set for area 2", notSeen, seen, "1 area, 2 files, 0.0 MB"},
      {{1, 1}, "set for areas 1, 2", seen, seen, "2 areas, 3 files, 2.0 MB"},
  };
  for (const Case& flagged : cases) {
    SCOPED_TRACE(flagged.told);
    Bbs bbs;
    // Access mode 1 for both areas makes the flags alone decide. The second list is named without
    // a drive, so it is found from the current directory and its line shows the name as it was
    // given.
    bbs.setAreas({Area{0, 1, "Uploads", "C:\\BBS\\UP.LST"}, Area{0, 1, "Doors", "BBS/DOORS.LST"}},
                 flagged.flags);
    // An entry is the 14-character name column, the size and 35 more characters: 14 + 7 + 35 = 56
    // bytes here, and 2 * (14 + 4 + 35) = 106 for the two entries of the other list.
    bbs.writeList("BBS/UP.LST", listEntry("NEWFILE.ZIP", 2097152));
    bbs.writeList("BBS/DOORS.LST", listEntry("DOOR.ZIP", 1024) + listEntry("GAME.ZIP", 2048));
    bbstest::RunResult result = bbs.run({"--check", "QUORVEL.CTL"});
    EXPECT_EQ(result.exitCode, 0);
    // The list lines are expected unchanged even where an area is not seen, because the check
    // counts those lists too and leaves them out of the totals. The flags record has 34 bytes for
    // 2 areas against 54 for the sample's 12, both with 3 conferences: two bytes more for each
    // area. User 1 has the first record, at byte 0.
    EXPECT_EQ(
        bbstest::rootShown(result.output, bbs.dir.path),
        lines({
            "  quorvel --check: what a run would read, in its order; nothing is written",
            "  settings file: none (BBS_DOS_TOOLS_CONF is empty)",
            "  setting DOS_DRIVE_C=ROOT: from the environment",
            "  control file: QUORVEL.CTL (ROOT/QUORVEL.CTL): 19 bytes, 3 lines, CR LF",
            "  drop directory (control line 1): \"C:\\BBS\\\"",
            "  system file: C:\\BBS\\SYSDAT2.DAT (ROOT/BBS/SYSDAT2.DAT): 81 bytes, 1 record of 81 "
            "bytes",
            "  home directory (SYSDAT2.DAT): \"C:\\BBS\\\"",
            "  conference file: C:\\BBS\\MWORK\\MCONF.DAT (ROOT/BBS/MWORK/MCONF.DAT): 768 bytes, 3 "
            "records of 256 bytes",
            "  conferences: 3",
            "  area file: C:\\BBS\\MWORK\\FAREA.DAT (ROOT/BBS/MWORK/FAREA.DAT): 2560 bytes, 2 "
            "records of 1280 bytes",
            "  file areas: 2",
            "  drop file: C:\\BBS\\VARNIK.SYS (ROOT/BBS/VARNIK.SYS): 34 bytes, 4 lines, CR LF",
            "  user number (drop file line 1): 1",
            "  user supplement file: C:\\BBS\\MWORK\\USERS.SUP (ROOT/BBS/MWORK/USERS.SUP): 34 "
            "bytes, 17 records of 2 bytes",
            "  the caller's area flags (record of 34 bytes at byte 0): " + flagged.told,
            "  security level (drop file line 4): 10",
            "  display file: C:\\BBS\\DISPLAY\\DIRSALL.BBS (ROOT/BBS/DISPLAY/DIRSALL.BBS): would "
            "be created (its directory is there)",
            "  display file's first text (control line 4): \"\"",
            "  area 1 \"Uploads\": " + flagged.area1,
            "    list: C:\\BBS\\UP.LST (ROOT/BBS/UP.LST): 1 file, 2.0 MB; 56 bytes, 1 line, CR LF",
            "  area 2 \"Doors\": " + flagged.area2,
            "    list: BBS/DOORS.LST (ROOT/BBS/DOORS.LST): 2 files, 0.0 MB; 106 bytes, 2 lines, CR "
            "LF",
            "  totals of the areas seen: " + flagged.totals,
            "  result: a real run would succeed (exit code 0)",
        }));
  }
}

// A last line without its line end is a line all the same, and a file with
// CR LF and lone CR line ends has mixed ones.
TEST(Check, LinesCountedAsTheRunReadsThem) {
  Bbs bbs;
  bbs.setAreas({Area{0, 0, "Uploads", "C:\\BBS\\UPLOADS.LST"}});
  // The pieces have 22, 19 and 10 bytes, together 51. The last line ends before the 15th
  // character, where the size would begin, and still counts as a file without a numeric error.
  bbs.writeList("BBS/UPLOADS.LST", "NEWFILE.ZIP     1024\r\nOTHER.ZIP     2048\rLAST.ZIP 1");
  bbstest::RunResult result = bbs.run({"--check", "QUORVEL.CTL"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("): 3 files, 0.0 MB; 51 bytes, 3 lines, mixed (1 CR LF, 0 LF only, "
                               "1 CR only)\r\n"),
            std::string::npos)
      << result.output;
}

// A list that is a device is counted as the run counts it, but not read
// through for its size: a device may never end.
TEST(Check, DeviceAsList) {
  Bbs bbs;
  std::string why = bbstest::makeDeviceNode(bbs.dir / "NULL.DEV", "null");
  // The helper returns the reason why the node could not be made, or an empty string; making one
  // can need rights that the test's user lacks.
  if (!why.empty()) GTEST_SKIP() << why;
  bbs.setAreas({Area{0, 0, "Null", "C:\\NULL.DEV"}});
  bbstest::RunResult result = bbs.run({"--check", "QUORVEL.CTL"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // The output is compared as printed, without ROOT, so the device's real host path goes into the
  // expected text.
  EXPECT_NE(result.output.find("\r\n    list: C:\\NULL.DEV (" + (bbs.dir / "NULL.DEV").string() +
                               "): 0 files, 0.0 MB; a device or a pipe, not read through by the "
                               "check\r\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(bbs.run().exitCode, 0);
}

// A display file that is a full device opens and fails the run's first
// write: the check goes on past the create and says where the run ends.
TEST(Check, DisplayFileIsAFullDevice) {
  Bbs bbs;
  // The test's own device, outside the tree.
  bbstest::TempDir devices;
  std::string why = bbstest::makeDeviceNode(devices / "full", "full");
  if (!why.empty()) GTEST_SKIP() << why;
  // The link puts the device under the display file's name, while the node itself lies in a
  // directory of its own.
  fs::create_symlink(devices / "full", bbs.displayFile());
  bbstest::RunResult result = bbs.run({"--check", "QUORVEL.CTL"});
  EXPECT_EQ(result.exitCode, 101) << result.output;
  EXPECT_TRUE(hasLine(result.output, "! display file: C:\\BBS\\DISPLAY\\DIRSALL.BBS (" +
                                         bbs.displayFile().string() + "): cannot be written: "))
      << result.output;
  EXPECT_NE(result.output.find("; a real run ends at its first write with error 101\r\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(bbs.run().exitCode, 101);
}

// The control file that cannot be opened: nothing else can be read.
TEST(Check, MissingControlFile) {
  Bbs bbs;
  auto before = bbstest::snapshot(bbs.dir.path);
  bbstest::RunResult result = bbs.run({"--check", "NOSUCH.CTL"});
  EXPECT_EQ(result.exitCode, 2);
  // The host path in the brackets differs from run to run, so the match ends at the bracket and
  // the rest of the line is looked for separately.
  EXPECT_TRUE(hasLine(result.output, "! control file: NOSUCH.CTL (")) << result.output;
  EXPECT_NE(result.output.find("file not found (2); a real run ends here with Runtime error 002 "
                               "at 0011:"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("  everything else: not read"), std::string::npos);
  EXPECT_EQ(bbstest::snapshot(bbs.dir.path), before);
}

// A long home directory: the display file's name would be cut, which the
// run refuses with 201; the check says so, with the run's own report,
// without touching anything.
TEST(Check, DisplayFileNameTooLong) {
  // The display file's name comes to 3 + 60 + 1 + 19 = 83 characters, over the limit of 79.
  // MWORK\FAREA.DAT and the other names in MWORK come to 64 + 15 = 79 and still fit, so the
  // display file is the first to be refused. Another number of H's could move the end of the run
  // to another step.
  Bbs bbs("C:\\" + std::string(60, 'H') + "\\", std::string(60, 'H'));
  auto before = bbstest::snapshot(bbs.dir.path);
  bbstest::RunResult result = bbs.run({"--check", "QUORVEL.CTL"});
  EXPECT_EQ(result.exitCode, 201) << result.output;
  EXPECT_EQ(bbstest::snapshot(bbs.dir.path), before);
  bbstest::RunResult real = bbs.run();
  EXPECT_EQ(real.exitCode, 201);
  // Guards the two cuts below: the output must hold the whole banner and at least the CR LF that
  // is taken off the report.
  ASSERT_GE(real.output.size(), bannerText.size() + 2);
  std::string report = real.output.substr(bannerText.size());
  report.resize(report.size() - 2);  // its CR LF
  // The report is taken from the real run and not written out, so the check must predict it to the
  // last character, including what follows the colon.
  EXPECT_NE(result.output.find("\r\n! display file: \"C:\\" + std::string(60, 'H') +
                               "\\DISPLAY\\DIRSALL.BBS\": the name is longer than 79 characters "
                               "and would be cut; a real run ends here with " +
                               report + "\r\n"),
            std::string::npos)
      << result.output << "\nthe run's report: " << report;
  // Pins the start of the report itself; without this, a wrong report that the check and the run
  // share would pass.
  EXPECT_EQ(report.rfind("Runtime error 201 at 0015:", 0), 0u) << report;
}

// A display file that the run cannot create: the check stops where the run
// does, with the run's own report (the location of the run's create step),
// and makes, changes and removes nothing.
TEST(Check, DisplayFileThatCannotBeCreated) {
  struct Case {
    const char* name;
    std::function<void(const Bbs&)> breakIt;
    const char* report;  // its start
  };
  // The first case takes away the directory that the file would be created in, the second puts a
  // directory where the file should be. The two give different errors, 003 and 005, at the same
  // step.
  const Case cases[] = {
      {"no display directory", [](const Bbs& b) { fs::remove_all(b.displayFile().parent_path()); },
       "Runtime error 003 at 0010:"},
      {"a directory in its place", [](const Bbs& b) { fs::create_directories(b.displayFile()); },
       "Runtime error 005 at 0010:"},
  };
  for (const Case& broken : cases) {
    SCOPED_TRACE(broken.name);
    Bbs bbs;
    broken.breakIt(bbs);
    auto before = bbstest::snapshot(bbs.dir.path);
    bbstest::RunResult result = bbs.run({"--check", "QUORVEL.CTL"});
    EXPECT_EQ(bbstest::snapshot(bbs.dir.path), before);
    bbstest::RunResult real = bbs.run();
    // The two exit codes are compared with each other; the error number itself is pinned by the
    // start of the report below.
    EXPECT_EQ(result.exitCode, real.exitCode) << result.output;
    ASSERT_GE(real.output.size(), bannerText.size() + 2) << real.output;
    std::string report = real.output.substr(bannerText.size());
    report.resize(report.size() - 2);  // its CR LF
    EXPECT_EQ(report.rfind(broken.report, 0), 0u) << report;
    std::size_t line = result.output.find("\r\n! display file: C:\\BBS\\DISPLAY\\DIRSALL.BBS");
    ASSERT_NE(line, std::string::npos) << result.output;
    // The search starts two characters on because line points at the CR LF before the display
    // file's line; from line itself it would find that one again.
    std::size_t end = result.output.find("\r\n", line + 2);
    EXPECT_NE(result.output.substr(line, end - line).find(": cannot be written: "),
              std::string::npos)
        << result.output;
    // The line must end in these words, so the comparison is made backwards from its end. The size
    // check comes first because a line shorter than the text would make the comparison start
    // before the line.
    std::string stop = "; a real run ends here with " + report;
    ASSERT_GE(end - line, stop.size());
    EXPECT_EQ(result.output.substr(end - stop.size(), stop.size()), stop) << result.output;
  }
}

// A home directory that lacks its backslash glues the names together.
TEST(Check, DirectoryWithoutBackslash) {
  // The home directory alone lacks the backslash here. MWORK\MCONF.DAT is appended to it and gives
  // C:\BBSMWORK\MCONF.DAT, in a directory that does not exist, hence the exit code 3 for a missing
  // path and not 2 for a missing file.
  Bbs bbs("C:\\BBS");
  bbstest::RunResult result = bbs.run({"--check", "QUORVEL.CTL"});
  EXPECT_NE(result.output.find("! home directory (SYSDAT2.DAT): \"C:\\BBS\": names are appended "
                               "to it directly, so it should end with \"\\\""),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("! conference file: C:\\BBSMWORK\\MCONF.DAT"), std::string::npos)
      << result.output;
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(bbs.run().exitCode, 3);
}

// The check reads what a real run reads, in the run's order: every file
// that the run opens (or tries to) is opened by the check too, in the same
// order (see opentrace.h), and the check ends as the run does. The check
// goes first: it changes nothing.
#ifndef _WIN32
void expectRunOrder(const bbstest::RunOptions& options, const path& root) {
  bbstest::TracedRun check =
      bbstest::runRecordingOpens(QUORVEL_EXE, {"--check", "QUORVEL.CTL"}, options, root);
  bbstest::TracedRun run = bbstest::runRecordingOpens(QUORVEL_EXE, {"QUORVEL.CTL"}, options, root);
  EXPECT_EQ(check.result.exitCode, run.result.exitCode) << check.result.output;
  // An empty record would agree with whatever the check opened, so a trace that caught nothing has
  // to fail here.
  EXPECT_FALSE(run.opened.empty()) << run.result.output;
  // The run's opens come first: they are what must be found in the check's record. The check may
  // open more, since it goes on past problems that end a run.
  std::string why = bbstest::notInOrder(run.opened, check.opened);
  EXPECT_TRUE(why.empty()) << why;
}
#endif

TEST(CheckOrder, Sample) {
#ifdef _WIN32
  GTEST_SKIP() << "the sample's binary files are made by a Python script of the build machine";
#else
  std::string why = bbstest::openTraceUnavailable();
  if (!why.empty()) GTEST_SKIP() << why;
  SampleBbs sample;
  expectRunOrder(sample.options(), sample.root.path);
#endif
}

TEST_P(BrokenSetUp, CheckReadsInTheRunsOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "the sample's binary files are made by a Python script of the build machine";
#else
  std::string why = bbstest::openTraceUnavailable();
  if (!why.empty()) GTEST_SKIP() << why;
  SampleBbs sample;
  // The tree is made and broken anew, because the other test's real run may already have written
  // into its own.
  GetParam().breakIt(sample.bbs());
  expectRunOrder(sample.options(GetParam().mapped), sample.root.path);
#endif
}

// The small trees of the tests above: a control file that is missing, a
// display file name that would be cut, names glued to a directory.
TEST(CheckOrder, SmallTrees) {
#ifdef _WIN32
  GTEST_SKIP() << "strace records the opens of POSIX programs";
#else
  std::string why = bbstest::openTraceUnavailable();
  if (!why.empty()) GTEST_SKIP() << why;
  const std::function<void(Bbs&)> setUps[] = {
      [](Bbs& b) { bbstest::fs::remove(b.dir / "QUORVEL.CTL"); },
      [](Bbs& b) {
        // The list named here is not created, so the run's attempt to open a missing file is
        // compared as well.
        b.setAreas({Area{0, 0, "Uploads", "C:\\BBS\\UPLOADS.LST"}});
      },
  };
  for (const auto& setUp : setUps) {
    Bbs bbs;
    setUp(bbs);
    expectRunOrder(bbs.options(), bbs.dir.path);
  }
  // These two need arguments to the constructor, so they cannot be made by the set-up functions
  // above, which change a tree that already exists.
  Bbs longName("C:\\" + std::string(60, 'H') + "\\", std::string(60, 'H'));
  expectRunOrder(longName.options(), longName.dir.path);
  Bbs glued("C:\\BBS");
  expectRunOrder(glued.options(), glued.dir.path);
#endif
}

}  // namespace
}  // namespace quorveltest

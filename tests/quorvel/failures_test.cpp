// Runs that end through the run-time error report: the exit code, the
// report after the banner (with the module of the failing step), and the
// display file left as it was when the run stops before creating it.
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "bbstree.h"

namespace quorveltest {
namespace {

using namespace std::string_literals;

// The failing call, where the report's whole location is checked: the
// source file of the module and a text that only the line of the call holds.
struct Call {
  // Null when a row gives no call; the test then settles for the module number and any four hex
  // digits after it.
  const char* source = nullptr;
  // Matched against the module's source text, so rewording the call there means changing this text
  // too.
  const char* text = nullptr;
};

// One way to make a run fail: setUp spoils a complete tree, and the other fields say how the run
// must end.
struct Failure {
  const char* name;
  // Runs after the old display file is written and before the program starts, so it may delete
  // that file's directory as well.
  std::function<void(Bbs&)> setUp;
  int exitCode;
  const char* module;     // the module number in the report
  bool displayUntouched;  // the run stops before the display file is created
  Call at = {};
  // The first row replaces this with a name that nothing creates, so its setUp has nothing to do.
  std::vector<std::string> arguments = {"QUORVEL.CTL"};
};

const Call controlOpen = {"quorvel/controlfile.cpp", "rt::openRead(file);"};
// Text such as "12a" fails here with 106, before the range check is reached.
const Call userNumberRead = {"quorvel/dropfile.cpp", "userNumber = rt::readNumberField("};
// The lowest user number is 1: 0, -3 and 32768 all read as numbers and end here with 201. An empty
// drop file gets past the read as well and ends here too.
const Call userNumberRange = {"quorvel/dropfile.cpp", "narrowed(userNumber, 1"};
const Call levelRead = {"quorvel/dropfile.cpp", "level = rt::readNumberField("};
// The level may be negative, down to -32768; -32769 and 32768 are the nearest values that end with
// 201.
const Call levelRange = {"quorvel/dropfile.cpp", "narrowed(level, -32768"};

void removeFile(const path& file) {
  bbstest::fs::remove(file);
}

// Rows are independent and may stand in any order. In them, 2 goes with a missing file, 100 with
// data that ends too early, 106 with text that is not a number and 201 with a value or count out
// of range.
const Failure failures[] = {
    {"control file missing", [](Bbs&) {}, 2, "0011", true, controlOpen, {"NOSUCH.CTL"}},
    {"SYSDAT2.DAT missing",
     [](Bbs& b) { removeFile(b.dropDirectory() / "SYSDAT2.DAT"); },
     2,
     "0012",
     true,
     {"quorvel/homedirectory.cpp", "rt::openRecords(system"}},
    {"SYSDAT2.DAT of 80 bytes",
     [](Bbs& b) { bbstest::writeFile(b.dropDirectory() / "SYSDAT2.DAT", std::string(80, 'C')); },
     100,
     "0012",
     true,
     {"quorvel/homedirectory.cpp", "rt::readRecord(system"}},
    {"MCONF.DAT missing", [](Bbs& b) { removeFile(b.home() / "MWORK" / "MCONF.DAT"); }, 2, "0014",
     true},
    {"MCONF.DAT with a partial record",
     [](Bbs& b) { bbstest::writeFile(b.home() / "MWORK" / "MCONF.DAT", std::string(300, 'C')); },
     100, "0014", true},
    {"FAREA.DAT with a partial record",
     [](Bbs& b) {
       // A good record comes first, so the failure has to come from the 100 bytes left over after
       // it.
       bbstest::writeFile(b.home() / "MWORK" / "FAREA.DAT",
                          areaRecord({0, 0, "Uploads", ""}) + std::string(100, 'A'));
     },
     100, "0014", true},
    {"1000 conferences", [](Bbs& b) { b.writeConferences(1000); }, 201, "0014", true},
    {"1000 file areas", [](Bbs& b) { b.setAreas(std::vector<Area>(1000, Area{})); }, 201, "0014",
     true},
    {"USERS.SUP missing",
     [](Bbs& b) { removeFile(b.home() / "MWORK" / "USERS.SUP"); },
     2,
     "0014",
     true,
     {"quorvel/areaflags.cpp", "rt::openRecords(users"}},
    {"USERS.SUP ends inside the conference groups",
     [](Bbs& b) { bbstest::writeFile(b.home() / "MWORK" / "USERS.SUP", std::string(28, '\1')); },
     100, "0014", true},
    {"user record beyond the end of USERS.SUP",
     [](Bbs& b) { b.writeDrop("2\r\nJANE\r\nPORTLAND\r\n10\r\n"); }, 100, "0014", true},
    {"user number not a number", [](Bbs& b) { b.writeDrop("12a\r\nJANE\r\nPORTLAND\r\n10\r\n"); },
     106, "0013", true, userNumberRead},
    {"security level not a number", [](Bbs& b) { b.writeDrop("1\r\nJANE\r\nPORTLAND\r\nten\r\n"); },
     106, "0013", true, levelRead},
    {"empty drop file: no user number", [](Bbs& b) { b.writeDrop(""); }, 201, "0013", true,
     userNumberRange},
    {"user number 0", [](Bbs& b) { b.writeDrop("0\r\nJANE\r\nPORTLAND\r\n10\r\n"); }, 201, "0013",
     true, userNumberRange},
    {"negative user number", [](Bbs& b) { b.writeDrop("-3\r\nJANE\r\nPORTLAND\r\n10\r\n"); }, 201,
     "0013", true, userNumberRange},
    {"user number 32768, beyond 16 bits",
     [](Bbs& b) { b.writeDrop("32768\r\nJANE\r\nPORTLAND\r\n10\r\n"); }, 201, "0013", true,
     userNumberRange},
    {"security level 32768, beyond 16 bits",
     [](Bbs& b) { b.writeDrop("1\r\nJANE\r\nPORTLAND\r\n32768\r\n"); }, 201, "0013", true,
     levelRange},
    {"security level -32769, beyond 16 bits",
     [](Bbs& b) { b.writeDrop("1\r\nJANE\r\nPORTLAND\r\n-32769\r\n"); }, 201, "0013", true,
     levelRange},
    {"DISPLAY directory missing",
     [](Bbs& b) { bbstest::fs::remove_all(b.home() / "DISPLAY"); },
     3,
     "0010",
     false,
     {"quorvel/main.cpp", "rt::openStage(displayFile"}},
    {"FAREA.DAT read-only",
     [](Bbs& b) {
       // The file is still there and readable, which separates this 5 from the 2 of a missing
       // file.
       bbstest::fs::permissions(b.home() / "MWORK" / "FAREA.DAT", bbstest::fs::perms::owner_read);
     },
     5, "0014", true},
    {"file list with a size that is not a number",
     [](Bbs& b) {
       // The area needs level 0 and no conference, so the caller sees it and its list is read.
       // NEWFILE.ZIP and three blanks fill the 14-character name column, which puts "12a" where
       // the size is read.
       b.setAreas({{0, 0, "Uploads", "C:\\BBS\\UPLOADS.LST"}});
       b.writeList("BBS/UPLOADS.LST", "NEWFILE.ZIP   12a 03-12-95\r\n");
     },
     106,
     "0015",
     false,
     {"quorvel/areareport.cpp", "rt::readNumberField(list, "}},
};

TEST(Failures, RunTimeErrorReport) {
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Bbs bbs;
    // Has to come before setUp: the row that removes DISPLAY would otherwise have the directory
    // gone before this write.
    bbstest::writeFile(bbs.displayFile(), "the display file of the last caller");
    f.setUp(bbs);
    bbstest::RunResult result = bbs.run(f.arguments);
    EXPECT_EQ(result.exitCode, f.exitCode);
    // Three digits and the closing zero: exit code 2 becomes "002".
    char code[4];
    std::snprintf(code, sizeof code, "%03d", f.exitCode);
    // The four hex digits are left open here because they depend on the place of the failing call.
    // The match covers all the output after the banner, so extra text before or after the report
    // fails the row.
    std::regex report("Runtime error "s + code + " at " + f.module + ":[0-9A-F]{4}\\.\r\n");
    // Stops the test when the output is shorter than the banner, since the substr from the
    // banner's end would throw.
    ASSERT_GE(result.output.size(), bannerText.size());
    EXPECT_EQ(result.output.substr(0, bannerText.size()), bannerText);
    std::string rest = result.output.substr(bannerText.size());
    EXPECT_TRUE(std::regex_match(rest, report)) << rest;
    // Builds the exact report from the line of the source file that holds the text, which pins the
    // digits the pattern left open.
    if (f.at.source != nullptr) {
      EXPECT_EQ(rest, bbstest::reportAt(f.exitCode, f.module,
                                        path(PROJECT_SOURCE_DIR) / f.at.source, {f.at.text}));
    }
    // Skipped for the two rows that fail while opening the display file or after it, where the old
    // text need not survive.
    if (f.displayUntouched) {
      EXPECT_EQ(bbs.display(), "the display file of the last caller");
    }
  }
}

}  // namespace
}  // namespace quorveltest

// quorvel with its settings in a settings file: the drive mapped there
// serves as one in the environment would, the environment wins over the
// file, bad lines and unsafe files get their warnings, and --check says
// where each setting came from.
#include <string>
#include <vector>

#include "bbstree.h"

namespace quorveltest {
namespace {

namespace fs = bbstest::fs;

#ifndef _WIN32  // the drive is mapped to a POSIX path; Windows has drives of its own

// A BBS tree, and a settings file beside it (in a directory of its own)
// that BBS_DOS_TOOLS_CONF names.
struct SettingsTree {
  Bbs bbs;
  bbstest::TempDir etc;
  fs::path conf = etc / "bbs-dos-tools.conf";

  SettingsTree() {
    bbs.setAreas({{10, 0, "Uploads", "C:\\BBS\\UP.LST"}});
    bbs.writeList("BBS/UP.LST", listEntry("ONE.ZIP", 1000) + listEntry("TWO.ZIP", 2000));
  }

  // quorvel with the settings file and only the environment entries given.
  bbstest::RunResult run(const std::vector<std::string>& environment,
                         const std::vector<std::string>& arguments = {"QUORVEL.CTL"}) const {
    bbstest::RunOptions options;
    options.workingDirectory = bbs.dir.path;
    options.removeEnvironment = {"DOS_DRIVE_C", "DOS_NAME_CASE", "DOS_LINE_ENDS"};
    options.extraEnvironment = environment;
    options.extraEnvironment.push_back("BBS_DOS_TOOLS_CONF=" + conf.string());
    return bbstest::runProgram(QUORVEL_EXE, arguments, options);
  }

  // The text with the tree shown as ROOT and the settings directory as ETC.
  std::string shown(std::string text) const {
    text = shownAs(text, etc.path, "ETC");
    return bbstest::rootShown(text, bbs.dir.path);
  }

  static std::string shownAs(std::string text, const fs::path& path, const std::string& name) {
    const std::string from = path.string();
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), name);
    }
    return text;
  }
};

// The display file that the environment's mapping gives.
std::string directDisplay() {
  SettingsTree reference;
  bbstest::RunResult r = bbstest::runProgram(QUORVEL_EXE, {"QUORVEL.CTL"}, reference.bbs.options());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return reference.bbs.display();
}

TEST(Settings, DriveFromTheFile) {
  SettingsTree s;
  bbstest::writeSettingsFile(s.conf, "# the BBS\nDOS_DRIVE_C=" + s.bbs.dir.path.string() + "\n");
  bbstest::RunResult r = s.run({});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(s.bbs.display(), directDisplay());
}

// The environment wins: a wrong mapping in the file changes nothing, and a
// wrong one in the environment is not mended by the file.
TEST(Settings, EnvironmentWinsOverTheFile) {
  SettingsTree s;
  bbstest::TempDir elsewhere;
  bbstest::writeSettingsFile(s.conf, "DOS_DRIVE_C=" + elsewhere.path.string() + "\n");
  bbstest::RunResult r = s.run({"DOS_DRIVE_C=" + s.bbs.dir.path.string()});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(s.bbs.display(), directDisplay());
  EXPECT_EQ(bbstest::entries(elsewhere.path), std::vector<std::string>{});

  fs::remove(s.bbs.displayFile());
  bbstest::writeSettingsFile(s.conf, "DOS_DRIVE_C=" + s.bbs.dir.path.string() + "\n");
  r = s.run({"DOS_DRIVE_C=" + elsewhere.path.string()});
  EXPECT_EQ(r.exitCode, 3) << r.output;  // C:\BBS\SYSDAT2.DAT: path not found
  EXPECT_FALSE(fs::exists(s.bbs.displayFile()));
}

// A bad line warns once with the file and line; the other lines count and
// the run goes on.
TEST(Settings, BadLineWarnsAndTheRunGoesOn) {
  SettingsTree s;
  bbstest::writeSettingsFile(s.conf, "DOS_DRIVE_C=" + s.bbs.dir.path.string() +
                                         "\nDOS_DRIVE_CC=/typo\nDOS_NAME_CASE=mixed\n");
  bbstest::RunResult r = s.run({});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(s.shown(r.errors),
            "quorvel: warning: ETC/bbs-dos-tools.conf:2: unknown setting DOS_DRIVE_CC; line "
            "ignored\n"
            "quorvel: warning: ETC/bbs-dos-tools.conf:3: DOS_NAME_CASE=mixed is not one of asis, "
            "lower, upper; using asis\n");
  EXPECT_EQ(s.bbs.display(), directDisplay());
}

// A file that others could write is not read: the drive stays unmapped and
// the run ends as it would without the file.
TEST(Settings, WritableByOthersIsNotRead) {
  SettingsTree s;
  bbstest::writeSettingsFile(s.conf, "DOS_DRIVE_C=" + s.bbs.dir.path.string() + "\n");
  fs::permissions(s.conf, fs::perms(0666));
  bbstest::RunResult r = s.run({});
  EXPECT_EQ(r.exitCode, 3) << r.output;
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(s.shown(r.errors.substr(0, r.errors.find('\n') + 1)),
            "quorvel: warning: ETC/bbs-dos-tools.conf: settings file not read: writable by "
            "others than its owner (mode 0666); chmod go-w it\n");
  EXPECT_FALSE(fs::exists(s.bbs.displayFile()));
}

TEST(Settings, NamedFileMissing) {
  SettingsTree s;
  bbstest::RunResult r = s.run({"DOS_DRIVE_C=" + s.bbs.dir.path.string()});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(s.shown(r.errors),
            "quorvel: warning: ETC/bbs-dos-tools.conf: settings file not found\n");
}

// --check: the file as found, its problems marked, and every setting in
// force with where it came from.
TEST(Settings, CheckSaysWhereEachSettingCameFrom) {
  SettingsTree s;
  bbstest::TempDir elsewhere;
  bbstest::writeSettingsFile(s.conf, "DOS_DRIVE_C=" + elsewhere.path.string() +
                                         "\nDOS_NAME_CASE=lower\nDOS_DRIVE_CC=/typo\n"
                                         "DOS_DRIVE_D=" +
                                         elsewhere.path.string() + "\n");
  bbstest::RunResult r = s.run({"DOS_DRIVE_C=" + s.bbs.dir.path.string(), "DOS_LINE_ENDS=any"},
                               {"--check", "QUORVEL.CTL"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::string shown = s.shown(SettingsTree::shownAs(r.output, elsewhere.path, "ELSEWHERE"));
  std::string start = bbstest::crLfLines({
      "  quorvel --check: what a run would read, in its order; nothing is written",
      "  settings file: ETC/bbs-dos-tools.conf (BBS_DOS_TOOLS_CONF): 3 settings",
      "! ETC/bbs-dos-tools.conf:3: unknown setting DOS_DRIVE_CC; line ignored",
      "  setting DOS_DRIVE_C=ROOT: from the environment, over ETC/bbs-dos-tools.conf:1",
      "  setting DOS_DRIVE_D=ELSEWHERE: from ETC/bbs-dos-tools.conf:4",
      "  setting DOS_NAME_CASE=lower: from ETC/bbs-dos-tools.conf:2",
      "  setting DOS_LINE_ENDS=any: from the environment",
      "  control file: QUORVEL.CTL (ROOT/QUORVEL.CTL): ",
  });
  start.resize(start.size() - 2);
  EXPECT_EQ(shown.substr(0, start.size()), start) << shown;
  EXPECT_NE(shown.find("! result: a real run would succeed (exit code 0); 1 line above marked "
                       "\"!\"\r\n"),
            std::string::npos)
      << shown;
  // The warning on standard error as a run gives it.
  EXPECT_EQ(s.shown(r.errors),
            "quorvel: warning: ETC/bbs-dos-tools.conf:3: unknown setting DOS_DRIVE_CC; line "
            "ignored\n");
}

// More bad lines than the check lists one by one: the rest are counted.
TEST(Settings, CheckCountsTheBadLinesItDoesNotList) {
  for (int bad : {17, 18}) {
    SCOPED_TRACE(bad);
    SettingsTree s;
    std::string text = "DOS_DRIVE_C=" + s.bbs.dir.path.string() + "\n";
    for (int i = 0; i < bad; ++i) text += "bad line\n";
    bbstest::writeSettingsFile(s.conf, text);
    bbstest::RunResult r = s.run({}, {"--check", "QUORVEL.CTL"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::string shown = s.shown(r.output);
    std::vector<std::string> expected = {
        "  quorvel --check: what a run would read, in its order; nothing is written",
        "  settings file: ETC/bbs-dos-tools.conf (BBS_DOS_TOOLS_CONF): 1 setting",
    };
    for (int line = 2; line <= 17; ++line) {
      expected.push_back("! ETC/bbs-dos-tools.conf:" + std::to_string(line) +
                         ": not NAME=VALUE; line ignored");
    }
    expected.push_back(bad == 17 ? "! ETC/bbs-dos-tools.conf: 1 more line with a warning"
                                 : "! ETC/bbs-dos-tools.conf: 2 more lines with a warning");
    expected.push_back("  setting DOS_DRIVE_C=ROOT: from ETC/bbs-dos-tools.conf:1");
    std::string start = bbstest::crLfLines(expected);
    EXPECT_EQ(shown.substr(0, start.size()), start) << shown;
    EXPECT_NE(shown.find("17 lines above marked"), std::string::npos) << shown;
    // Standard error has every one of them.
    std::size_t warnings = 0;
    for (std::size_t at = r.errors.find("warning:"); at != std::string::npos;
         at = r.errors.find("warning:", at + 1)) {
      ++warnings;
    }
    EXPECT_EQ(warnings, static_cast<std::size_t>(bad)) << r.errors;
  }
}

TEST(Settings, CheckOfAFileNotRead) {
  SettingsTree s;
  struct Case {
    const char* name;
    bool make;
    int mode;
    std::string line;
  };
  for (const Case& c : {
           Case{"Missing", false, 0,
                "! settings file: ETC/bbs-dos-tools.conf (BBS_DOS_TOOLS_CONF): "
                "not found"},
           Case{"GroupWritable", true, 0664,
                "! settings file: ETC/bbs-dos-tools.conf (BBS_DOS_TOOLS_CONF): not read: writable "
                "by others than its owner (mode 0664); chmod go-w it"},
       }) {
    SCOPED_TRACE(c.name);
    fs::remove(s.conf);
    if (c.make) {
      bbstest::writeSettingsFile(s.conf, "DOS_NAME_CASE=lower\n");
      fs::permissions(s.conf, fs::perms(c.mode));
    }
    bbstest::RunResult r =
        s.run({"DOS_DRIVE_C=" + s.bbs.dir.path.string()}, {"--check", "QUORVEL.CTL"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::string shown = s.shown(r.output);
    std::string expected = bbstest::crLfLines({
        "  quorvel --check: what a run would read, in its order; nothing is written",
        c.line,
        "  setting DOS_DRIVE_C=ROOT: from the environment",
    });
    EXPECT_EQ(shown.substr(0, expected.size()), expected) << shown;
  }
}

#endif

}  // namespace
}  // namespace quorveltest

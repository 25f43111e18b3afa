// What pellucid says on standard error: the cause of a failure beside the
// report (standard output keeps the report's bytes), a notice that no mail
// processor will send, the short forms of --help and --version, and
// arguments beyond the first.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>

#include "pellucidtest.h"

namespace {

using namespace pellucidtest;

#ifndef _WIN32  // POSIX host paths; Windows maps drive letters itself
TEST(PellucidDiagnostics, FileFailures) {
  struct Case {
    const char* name;
    std::string config;
    int code;
    std::string_view module;
    std::string line;  // after "pellucid: "; {} stands for the tree's directory
  };
  const Case cases[] = {
      {"missing log", config("2:250/10 256\r\n", "Sysop", "NET", "NOLOG.TXT"), 2, mainModule,
       "NOLOG.TXT ({}/NOLOG.TXT): file not found (run-time error 002)"},
      {"missing netmail directory", config("2:250/10 256\r\n", "Sysop", "NOPE"), 3, numberModule,
       "NOPE\\ ({}/NOPE): path not found: no directory {}/NOPE (run-time error 003)"},
      {"unmapped drive", config("2:250/10 256\r\n", "Sysop", "NET", "D:\\FAX\\FAX.LOG"), 3,
       mainModule,
       "D:\\FAX\\FAX.LOG: drive D: is not mapped; set DOS_DRIVE_D to its host directory "
       "(run-time error 003)"},
      {"incomplete address", config("2:250\r\n"), 106, configModule,
       "NOTICE.CFG ({}/NOTICE.CFG): bad numeric format: the address has no \"/\" after its "
       "\":\": write zone:net/node (run-time error 106)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoticeTree tree(c.config);
    RunOptions options;
    options.removeEnvironment = {"DOS_DRIVE_D"};
    RunResult r = tree.run(options);
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_TRUE(isReport(r.output, c.code, c.module)) << r.output;
    std::string line = c.line;
    for (std::size_t at; (at = line.find("{}")) != std::string::npos;) {
      line.replace(at, 2, tree.dir.path.generic_string());
    }
    EXPECT_EQ(r.errors, "pellucid: " + line + "\n");
    EXPECT_TRUE(fs::is_empty(tree.net) || c.code == 3);
  }
}
#endif

TEST(PellucidDiagnostics, NotSentWithoutTheLocalBit) {
  struct Case {
    std::uint16_t attribute;
    bool warned;
  };
  for (Case c :
       {Case{0, true}, Case{1, true}, Case{256, false}, Case{257, false}, Case{0xFEFF, true}}) {
    SCOPED_TRACE(c.attribute);
    NoticeTree tree(config("2:250/10 " + std::to_string(c.attribute) + "\r\n"));
    RunResult r = tree.run();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "");
    std::string warning = "pellucid: warning: the message attribute " +
                          std::to_string(c.attribute) +
                          " has no Local bit (256); mail processors will not send the notice\n";
    EXPECT_EQ(r.errors, c.warned ? warning : "");
    // Written as configured all the same.
    EXPECT_BYTES(expectedMessage(field("Sysop", 36), {250, 10, c.attribute}, "Fax from 555 0100",
                                 "2 pages", "14:02 Received OK"),
                 readMessage(tree.net / "1.MSG"));
  }
}

#ifndef _WIN32
// What the line of a bad configuration says: the line, the text and the
// field of a bad attribute, and the form of an address that is missing.
// The report and the exit code stay those of 106. Under DOS_LINE_ENDS=any
// the CR LF of each line still counts as one line end.
TEST(PellucidDiagnostics, BadConfigurationSaysWhatToWrite) {
  struct Case {
    const char* name;
    std::string addressLines;
    std::string line;  // after "pellucid: NOTICE.CFG (ROOT/NOTICE.CFG)"
  };
  const Case cases[] = {
      {"a C-style attribute", "2:250/10 0x100\r\n",
       ", line 4: bad numeric format: the message attribute \"0x100\" is not a whole number"},
      {"an attribute on the next line", "2:250/10\r\n\r\nlocal\r\n",
       ", line 6: bad numeric format: the message attribute \"local\" is not a whole number"},
      {"an attribute beyond 32 bits", "2:250/10 4294967296\r\n",
       ", line 4: bad numeric format: the message attribute \"4294967296\" does not fit in 32 "
       "bits"},
      {"an address without a colon", "250/10 256\r\n",
       ": bad numeric format: no \":\" after line 3, where the address belongs: write "
       "zone:net/node"},
      {"no address at all", "",
       ": bad numeric format: no \":\" after line 3, where the address belongs: write "
       "zone:net/node"},
      {"an address without a slash", "2:250 10 256\r\n",
       ": bad numeric format: the address has no \"/\" after its \":\": write zone:net/node"},
  };
  for (const Case& c : cases) {
    for (const char* lineEnds : {"", "DOS_LINE_ENDS=any"}) {
      SCOPED_TRACE(std::string(c.name) + " " + lineEnds);
      NoticeTree tree(config(c.addressLines));
      RunOptions options;
      if (lineEnds[0] != '\0') options.extraEnvironment = {lineEnds};
      RunResult r = tree.run(options);
      EXPECT_EQ(r.exitCode, 106);
      EXPECT_TRUE(isReport(r.output, 106, configModule)) << r.output;
      EXPECT_EQ(bbstest::rootShown(r.errors, tree.dir.path),
                "pellucid: NOTICE.CFG (ROOT/NOTICE.CFG)" + c.line + " (run-time error 106)\n");
      EXPECT_TRUE(fs::is_empty(tree.net));
    }
  }
}

// An argument that starts with "-" and names no file: its report, and a
// hint on the line.
TEST(PellucidDiagnostics, ArgumentThatLooksLikeAnOption) {
  NoticeTree tree;
  RunResult r = tree.run({}, {"-x"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(bbstest::rootShown(r.errors, tree.dir.path),
            "pellucid: -x (ROOT/-x): file not found; no such option; see --help (run-time error "
            "002)\n");
  EXPECT_TRUE(fs::is_empty(tree.net));
}

// A netmail directory that may not be written is named as the cause (run
// as nobody: root may write anywhere).
TEST(PellucidDiagnostics, NetmailDirectoryThatMayNotBeWritten) {
  if (geteuid() != 0 || bbstest::underEmulator()) {
    GTEST_SKIP() << "needs root to start the program as nobody, and a native program";
  }
  NoticeTree tree;
  fs::permissions(tree.dir.path, fs::perms::all);
  for (const auto& entry : fs::recursive_directory_iterator(tree.dir.path)) {
    fs::permissions(entry.path(), fs::perms::all);
  }
  fs::permissions(tree.net, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  RunResult r = tree.run({.uid = 65534, .gid = 65534});
  EXPECT_EQ(r.exitCode, 5) << r.output;
  EXPECT_EQ(bbstest::rootShown(r.errors, tree.dir.path),
            "pellucid: NET\\1.MSG (ROOT/NET/1.MSG): access denied: the directory ROOT/NET may "
            "not be written (run-time error 005)\n");
  EXPECT_TRUE(fs::is_empty(tree.net));
}
#endif

TEST(PellucidDiagnostics, ShortFormsOfHelpAndVersion) {
  NoticeTree tree;
  RunResult help = tree.run({}, {"--help"});
  for (const char* request : {"-h", "-?", "/?"}) {
    SCOPED_TRACE(request);
    RunResult r = tree.run({}, {request});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, help.output);
  }
  RunResult version = tree.run({}, {"-V"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, bbstest::versionAnswer("pellucid", "\r\n"));
  EXPECT_TRUE(fs::is_empty(tree.net));
}

TEST(PellucidDiagnostics, ExtraArgumentsAreNamedAndIgnored) {
  NoticeTree tree;
  RunResult r = tree.run({}, {"NOTICE.CFG", "extra"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.errors, "pellucid: warning: only the first argument is used; ignored: extra\n");
  EXPECT_BYTES(standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK"),
               readMessage(tree.net / "1.MSG"));
}

}  // namespace

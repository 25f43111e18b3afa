// What pellucid says on standard error: the cause of a failure beside the
// report (standard output keeps the report's bytes), a notice that no mail
// processor will send, the short forms of --help and --version, and
// arguments beyond the first.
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
       "NOTICE.CFG ({}/NOTICE.CFG): bad numeric format: a number that cannot be read "
       "(run-time error 106)"},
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

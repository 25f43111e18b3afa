// pellucid --check: the configuration as read, the log's three lines, the
// number and name the message would get, and problems marked "!"; the
// exit code is that of a real run, and nothing is written.
#include <ostream>
#include <string>
#include <vector>

#include "pellucidtest.h"
#ifndef _WIN32
#include "smallfilesystem.h"
#endif

namespace pellucidtest {
namespace {

// The check's output with the temporary directory shown as ROOT.
std::string shown(const NoticeTree& tree, const RunResult& result) {
  return rootShown(result.output, tree.dir.path);
}

const auto lines = crLfLines;

TEST(Check, StandardSetUp) {
#ifdef _WIN32
  GTEST_SKIP() << "the host paths are compared in their POSIX form";
#endif
  NoticeTree tree;
  writeFile(tree.net / "1.MSG", "taken");
  auto before = snapshot(tree.dir.path);
  RunResult result = tree.run({}, {"--check", "NOTICE.CFG"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(
      shown(tree, result),
      lines({
          "  pellucid --check: what a run would read, in its order; nothing is written",
          "  settings file: none (BBS_DOS_TOOLS_CONF is empty)",
          "  configuration file: NOTICE.CFG (ROOT/NOTICE.CFG): 35 bytes, 4 lines, CR LF",
          "  fax log (line 1): \"FAX.LOG\"",
          "  netmail directory (line 2): \"NET\"",
          "  recipient (line 3), as stored: \"Sysop\", a zero byte and 30 blanks",
          "  address: zone 2, net 250, node 10 (the message stores net and node; it has no field "
          "for the zone)",
          "  attribute: 256 = local",
          "  fax log: FAX.LOG (ROOT/FAX.LOG): 47 bytes, 3 lines, CR LF",
          "  netmail directory: NET\\ (ROOT/NET): 1 message (N.MSG)",
          "  message 2: NET\\2.MSG (ROOT/NET/2.MSG): would be created",
          "  text line 1 (log line 1): \"Fax from 555 0100\"",
          "  text line 2 (log line 2): \"2 pages\"",
          "  text line 3 (the log's last line): \"14:02 Received OK\"",
          "  message size: 237 bytes",
          "  result: a real run would succeed (exit code 0)",
      }));
  EXPECT_EQ(snapshot(tree.dir.path), before);

  // The real run writes what the check announced.
  ASSERT_EQ(tree.run().exitCode, 0);
  std::string message = readFile(tree.net / "2.MSG");
  EXPECT_EQ(message.size(), 237u);
  EXPECT_EQ(message, standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK"));
}

struct Broken {
  const char* name;
  std::string config;
  std::string log;
  bool netmailDirectory;  // false: NET is missing
  int exitCode;
  std::vector<std::string> problems;
};

void PrintTo(const Broken& broken, std::ostream* os) {
  *os << broken.name;
}

const std::vector<Broken>& brokenCases() {
  static const std::vector<Broken> cases = {
      {"MissingNetmailDirectory",
       config(),
       standardLog,
       false,
       3,
       {"! netmail directory: NET\\ (ROOT/NET): path not found: no directory ROOT/NET (3); a real "
        "run "
        "ends here with Runtime error 003 at 0023:",
        "  text line 3 (the log's last line): \"14:02 Received OK\"",
        "! result: a real run would end with exit code 3; 1 line above marked \"!\""}},
      {"NoLocalBit",
       config("2:250/10 1\r\n"),
       standardLog,
       true,
       0,
       {"! attribute: 1 = private; no local (256) bit: mail processors will not send the "
        "notice",
        "  message 1: NET\\1.MSG (ROOT/NET/1.MSG): would be created"}},
      {"AllFlagsSpelledOut",
       config("2:250/10 65535\r\n"),
       standardLog,
       true,
       0,
       {"  attribute: 65535 = private, crash, received, sent, file attached, in transit, orphan, "
        "kill when sent, local, hold for pick-up, unused (1024), file request, return receipt "
        "request, is a return receipt, audit request, file update request"}},
      {"MissingLog",
       config("2:250/10 257\r\n", "Sysop", "NET", "NOLOG.TXT"),
       standardLog,
       true,
       2,
       {"! fax log: NOLOG.TXT (ROOT/NOLOG.TXT): file not found (2); a real run ends here with "
        "Runtime error 002 at 0020:",
        "  message 1: NET\\1.MSG (ROOT/NET/1.MSG): would be created"}},
      {"LfOnlyLog",
       config(),
       "Fax from 555 0100\n2 pages\n14:02 Received OK\n",
       true,
       0,
       {"! fax log: FAX.LOG (ROOT/FAX.LOG): 44 bytes, 3 lines, LF only: DOS text needs CR LF, a "
        "lone "
        "LF does not end a line",
        "  text line 1 (log line 1): \"Fax from 555 0100^J2 pages^J14:02 Received OK^J\"",
        "  text line 2 (log line 2): \"\""}},
      {"LfOnlyConfiguration",
       "FAX.LOG\nNET\nSysop\n2:250/10 256\n",
       standardLog,
       true,
       106,
       {"! configuration file: NOTICE.CFG (ROOT/NOTICE.CFG): 31 bytes, 4 lines, LF only",
        "! configuration file: NOTICE.CFG (ROOT/NOTICE.CFG): bad numeric format: a number that "
        "cannot be read (106); a real run "
        "ends here with Runtime error 106 at 0021:",
        "  everything else: not read"}},
      {"ZoneDigitsBeforeTheColon",
       config("zone 2 1:2400/10 256\r\n"),
       standardLog,
       true,
       0,
       {"  address: zone 21, net 2400, node 10 (the message stores net and node; it has no field "
        "for the zone)"}},
      {"LogIsADevice",
       config("2:250/10 256\r\n", "Sysop", "NET", "/dev/null"),
       standardLog,
       true,
       0,
       {"  fax log: /dev/null (/dev/null): a device or a pipe, not read through by the check",
        "  the text lines: not read: the log is a device or a pipe, whose lines are the run's"}},
      {"LongRecipient",
       config("2:250/10 256\r\n", std::string(40, 'R')),
       standardLog,
       true,
       0,
       {"  recipient (line 3), as stored: \"" + std::string(35, 'R') +
        "\", a zero byte and 0 blanks (at most 35 characters are kept)"}},
  };
  return cases;
}

class BrokenSetUp : public testing::TestWithParam<Broken> {};

TEST_P(BrokenSetUp, ProblemNamedNothingWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "the host paths are compared in their POSIX form";
#endif
  const Broken& broken = GetParam();
  NoticeTree tree(broken.config, broken.log);
  if (!broken.netmailDirectory) fs::remove(tree.net);
  auto before = snapshot(tree.dir.path);
  RunResult result = tree.run({}, {"--check", "NOTICE.CFG"});
  std::string output = shown(tree, result);
  EXPECT_EQ(result.exitCode, broken.exitCode) << output;
  for (const std::string& problem : broken.problems) {
    EXPECT_NE(output.find("\r\n" + problem), std::string::npos) << "no line starting\n"
                                                                << problem << "\nin\n"
                                                                << output;
  }
  EXPECT_EQ(snapshot(tree.dir.path), before);
  EXPECT_EQ(fs::exists(tree.net), broken.netmailDirectory);
  if (broken.netmailDirectory) {
    EXPECT_TRUE(fs::is_empty(tree.net));
  }

  // A real run on the same tree ends the same way.
  EXPECT_EQ(tree.run().exitCode, broken.exitCode);
}

INSTANTIATE_TEST_SUITE_P(Notice, BrokenSetUp, testing::ValuesIn(brokenCases()),
                         [](const testing::TestParamInfo<Broken>& info) {
                           return std::string(info.param.name);
                         });

#ifndef _WIN32
// A netmail directory that takes no new entry (a read-only file system):
// the check says the message cannot be created, with the run's own code.
TEST(Check, NetmailDirectoryTakesNoNewEntry) {
  NoticeTree tree;
  SmallFileSystem readOnly(tree.net, "size=64k", MS_RDONLY);
  if (!readOnly.mounted()) GTEST_SKIP() << readOnly.why;
  RunResult result = tree.run({}, {"--check", "NOTICE.CFG"});
  std::string output = shown(tree, result);
  EXPECT_EQ(result.exitCode, 150) << output;
  EXPECT_NE(output.find("\r\n! message 1: NET\\1.MSG (ROOT/NET/1.MSG): cannot be created: "),
            std::string::npos)
      << output;
  EXPECT_EQ(tree.run().exitCode, 150);
  EXPECT_TRUE(fs::is_empty(tree.net));
}
#endif

// A log on standard input is left alone: the check neither waits for it nor
// takes what the fax software would send.
TEST(Check, LogOnStandardInputIsNotRead) {
  NoticeTree tree(config("2:250/10 257\r\n", "Sysop", "NET", ""));
  RunResult result = tree.run({.standardInput = "line 1\r\nline 2\r\n"}, {"--check", "NOTICE.CFG"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("\r\n  fax log (line 1): \"\" (standard input)\r\n"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("\r\n  fax log: not read: it is standard input, which a check "
                               "leaves alone\r\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("text line"), std::string::npos) << result.output;
  EXPECT_TRUE(fs::is_empty(tree.net));
}

// Arguments after the check's file are ignored, with the usual warning.
TEST(Check, ArgumentsAfterTheFile) {
  NoticeTree tree;
  RunResult result = tree.run({}, {"--check", "NOTICE.CFG", "EXTRA"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.errors,
            "pellucid: warning: only --check and its file are used; ignored: EXTRA\n");
}

// The sample of examples/pellucid, laid out as the README's tour does.
TEST(Check, SampleConfiguration) {
  TempDir root;
  const fs::path examples = fs::path(PROJECT_SOURCE_DIR) / "examples" / "pellucid";
  fs::create_directories(root / "FAX");
  fs::create_directories(root / "BBS" / "NETMAIL");
  for (const char* name : {"PELLUCID.CFG", "FAX.LOG"}) {
    writeFile(root / "FAX" / name, readFile(examples / name));
  }
  auto before = snapshot(root.path);
  RunResult result = runProgram(PELLUCID_EXE, {"--check", "C:\\FAX\\PELLUCID.CFG"},
                                {.workingDirectory = root / "FAX",
                                 .extraEnvironment = {"DOS_DRIVE_C=" + root.path.string()}});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("\r\n  attribute: 257 = private, local\r\n"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("\r\n  message 1: C:\\BBS\\NETMAIL\\1.MSG ("), std::string::npos)
      << result.output;
  EXPECT_EQ(snapshot(root.path), before);
}

}  // namespace
}  // namespace pellucidtest

// pellucid --check: the configuration as read, the log's three lines, the
// number and name the message would get, and problems marked "!"; the
// exit code is that of a real run, and nothing is written.
#include <ostream>
#include <string>
#include <vector>

#include "pellucidtest.h"
#ifndef _WIN32
#include "opentrace.h"
#include "smallfilesystem.h"
#endif

namespace pellucidtest {
namespace {

// The check's output with the temporary directory shown as ROOT.
std::string shown(const NoticeTree& tree, const RunResult& result) {
  return rootShown(result.output, tree.dir.path);
}

const auto lines = crLfLines;

// The sending address of a build without a zone, as the check shows it.
const std::string buildAddressLine = "  sending address: " + std::to_string(ownNet) + "/" +
                                     std::to_string(ownNode) +
                                     " (the build default; set PELLUCID_OWN_ADDRESS=zone:net/node)";

// The address line of a zone that no INTL line can carry: no sending zone.
std::string zoneLostLine(const std::string& address) {
  return "! address: " + address +
         " (the header stores net and node only, and without a sending zone no INTL line names "
         "the zone: mail processors send to their own zone; set "
         "PELLUCID_OWN_ADDRESS=zone:net/node)";
}

TEST(Check, StandardSetUp) {
#ifdef _WIN32
  GTEST_SKIP() << "the host paths are compared in their POSIX form";
#endif
  if (ownZone != 0) GTEST_SKIP() << "built with a zone of its own";
  NoticeTree tree;
  writeFile(tree.net / "1.MSG", "taken");
  auto before = messages(tree.dir.path);
  RunResult result = tree.run({}, {"--check", "NOTICE.CFG"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(
      shown(tree, result),
      lines({
          "  pellucid --check: what a run would read, in its order; nothing is written",
          "  settings file: none (BBS_DOS_TOOLS_CONF is empty)",
          "  configuration file: NOTICE.CFG (ROOT/NOTICE.CFG): 35 bytes, 4 lines, CR LF",
          buildAddressLine,
          "  fax log (line 1): \"FAX.LOG\"",
          "  netmail directory (line 2): \"NET\"",
          "  recipient (line 3), as stored: \"Sysop\", a zero byte and 30 blanks",
          zoneLostLine("zone 2, net 250, node 10"),
          "  attribute: 256 = local",
          "  fax log: FAX.LOG (ROOT/FAX.LOG): 47 bytes, 3 lines, CR LF",
          "  netmail directory: NET\\ (ROOT/NET): 1 message (N.MSG)",
          "  message 2: NET\\2.MSG (ROOT/NET/2.MSG): would be created",
          "  name case: the new name is in upper case (N.MSG; DOS_NAME_CASE=lower makes n.msg), "
          "as the messages there",
          "  text line 1 (log line 1): \"Fax from 555 0100\"",
          "  text line 2 (log line 2): \"2 pages\"",
          "  text line 3 (the log's last line): \"14:02 Received OK\"",
          "  message size: 237 bytes",
          "! result: a real run would succeed (exit code 0); 1 line above marked \"!\"",
      }));
  EXPECT_EQ(messages(tree.dir.path), before);

  // The real run writes what the check announced.
  ASSERT_EQ(tree.run().exitCode, 0);
  std::string message = readMessage(tree.net / "2.MSG");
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
       {"  address: zone 21, net 2400, node 10 (the header stores net and node; an INTL line names "
        "the zone)",
        "  INTL line (before the text): \"^AINTL 21:2400/10 2:1/2\""}},
      {"LongRecipient",
       config("2:250/10 256\r\n", std::string(40, 'R')),
       standardLog,
       true,
       0,
       {"  recipient (line 3), as stored: \"" + std::string(35, 'R') +
        "\", a zero byte and 0 blanks (at most 35 characters are kept)"}},
      // Bytes that could move the cursor or change the terminal's state are
      // shown as ^X and \xNN, from 127 on.
      {"LogBytesShownHarmless",
       config(),
       "Fax \x1b[2J from\x7e\x7f\xe9\r\n2 pages\r\n14:02 Received OK\r\n",
       true,
       0,
       {"  text line 1 (log line 1): \"Fax ^[[2J from~\\x7F\\xE9\""}},
      // The file's first byte counts like any other: here a line end.
      {"LogStartsWithAnEmptyLine",
       config(),
       "\r\n2 pages\r\n14:02 Received OK\r\n",
       true,
       0,
       {"  fax log: FAX.LOG (ROOT/FAX.LOG): 30 bytes, 3 lines, CR LF",
        "  text line 1 (log line 1): \"\""}},
      // A character 26 ends the text, as the run reads it; one line is "1 line".
      {"LogEndsAtACharacter26",
       config(),
       "Fax from 555 0100\r\n\x1ajunk",
       true,
       0,
       {"  fax log: FAX.LOG (ROOT/FAX.LOG): 24 bytes, 1 line, CR LF, ends at a character 26"}},
      // The text ends at a character 26 however far the file goes on: what
      // follows it, in the blocks read after the first, is no line.
      {"LogEndsAtACharacter26BeforeLongJunk",
       config(),
       "Fax from 555 0100\r\n\x1a" +
           [] {
             std::string junk;
             for (int i = 0; i < 12000; ++i) junk += "junk line\r\n";
             return junk;
           }(),
       true,
       0,
       {"  fax log: FAX.LOG (ROOT/FAX.LOG): 132020 bytes, 1 line, CR LF, ends at a character "
        "26\r\n"}},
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
  auto before = messages(tree.dir.path);
  // Sent from 2:1/2, so that zone 2 is no problem.
  RunOptions from{.extraEnvironment = {"PELLUCID_OWN_ADDRESS=2:1/2"}};
  RunResult result = tree.run(from, {"--check", "NOTICE.CFG"});
  std::string output = shown(tree, result);
  EXPECT_EQ(result.exitCode, broken.exitCode) << output;
  for (const std::string& problem : broken.problems) {
    EXPECT_NE(output.find("\r\n" + problem), std::string::npos) << "no line starting\n"
                                                                << problem << "\nin\n"
                                                                << output;
  }
  EXPECT_EQ(messages(tree.dir.path), before);
  EXPECT_EQ(fs::exists(tree.net), broken.netmailDirectory);
  if (broken.netmailDirectory) {
    EXPECT_TRUE(fs::is_empty(tree.net));
  }

  // A real run on the same tree ends the same way.
  EXPECT_EQ(tree.run(from).exitCode, broken.exitCode);
}

INSTANTIATE_TEST_SUITE_P(Notice, BrokenSetUp, testing::ValuesIn(brokenCases()),
                         [](const testing::TestParamInfo<Broken>& info) {
                           return std::string(info.param.name);
                         });

#ifndef _WIN32
// A log that is a device (a null device node of the test's own) is not read
// through: its lines are the run's; a real run reads it as empty.
TEST(Check, LogIsADevice) {
  NoticeTree tree(config("2:250/10 256\r\n", "Sysop", "NET", "NULL.DEV"));
  std::string why = bbstest::makeDeviceNode(tree.dir / "NULL.DEV", "null");
  if (!why.empty()) GTEST_SKIP() << why;
  RunOptions from{.extraEnvironment = {"PELLUCID_OWN_ADDRESS=2:1/2"}};
  RunResult result = tree.run(from, {"--check", "NOTICE.CFG"});
  std::string output = shown(tree, result);
  EXPECT_EQ(result.exitCode, 0) << output;
  for (const char* line :
       {"  fax log: NULL.DEV (ROOT/NULL.DEV): a device or a pipe, not read through by the check",
        "  the text lines: not read: the log is a device or a pipe, whose lines are the run's"}) {
    EXPECT_NE(output.find(std::string("\r\n") + line + "\r\n"), std::string::npos)
        << line << "\nin\n"
        << output;
  }
  EXPECT_TRUE(fs::is_empty(tree.net));
  EXPECT_EQ(tree.run(from).exitCode, 0);
}

// A netmail directory that takes no new entry (a read-only file system):
// the check says the message cannot be created, with the run's own code.
TEST(Check, NetmailDirectoryTakesNoNewEntry) {
  NoticeTree tree;
  SmallFileSystem readOnly(tree.net, "size=64k", MS_RDONLY);
  if (!readOnly.mounted()) GTEST_SKIP() << readOnly.why;
  auto before = bbstest::snapshot(tree.dir.path);
  RunResult result = tree.run({}, {"--check", "NOTICE.CFG"});
  EXPECT_EQ(bbstest::snapshot(tree.dir.path), before);
  std::string output = shown(tree, result);
  EXPECT_EQ(result.exitCode, 150) << output;
  std::size_t stop =
      output.find("\r\n! message 1: NET\\1.MSG (ROOT/NET/1.MSG): cannot be created: ");
  EXPECT_NE(stop, std::string::npos) << output;
  EXPECT_TRUE(fs::is_empty(tree.net));
  // The stop ends with the run's own report, from the run's create step.
  RunResult real = tree.run();
  EXPECT_EQ(real.exitCode, 150);
  EXPECT_EQ(real.output.rfind("Runtime error 150 at 0023:", 0), 0u) << real.output;
  std::string report = real.output.substr(0, real.output.find("\r\n"));
  EXPECT_NE(output.find("; a real run ends here with " + report + "\r\n", stop), std::string::npos)
      << output << "\nthe run's report: " << report;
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

// Without a file name the configuration is standard input, as in a run.
TEST(Check, ConfigurationOnStandardInput) {
  NoticeTree tree;
  RunResult result = tree.run({.standardInput = config()}, {"--check"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("\r\n  configuration file: standard input\r\n"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("\r\n  fax log (line 1): \"FAX.LOG\"\r\n"), std::string::npos)
      << result.output;
  EXPECT_TRUE(fs::is_empty(tree.net));
}

// A configuration on standard input that stops the run: the stop names
// standard input, as the run's report does.
TEST(Check, ConfigurationOnStandardInputThatStops) {
  NoticeTree tree;
  const std::string lfOnly = "FAX.LOG\nNET\nSysop\n2:250/10 256\n";
  RunResult result = tree.run({.standardInput = lfOnly}, {"--check"});
  EXPECT_EQ(result.exitCode, 106) << result.output;
  EXPECT_NE(result.output.find("\r\n! configuration file: standard input: bad numeric format: a "
                               "number that cannot be read (106); a real run ends here with "
                               "Runtime error 106 at 0021:"),
            std::string::npos)
      << result.output;
  EXPECT_TRUE(fs::is_empty(tree.net));
  EXPECT_EQ(tree.run({.standardInput = lfOnly}, {}).exitCode, 106);
}

// A log path longer than 79 characters is cut where the run binds it: the
// check reads the file of the cut name, as the run does, and tells no other
// spellings of the whole name's last part, which the run never opens.
TEST(Check, LogNameCutWhereTheRunCutsIt) {
#ifdef _WIN32
  GTEST_SKIP() << "the host paths are compared in their POSIX form";
#endif
  const std::string directory(76, 'L');
  const std::string logPath = directory + "/ABCD/FAX.LOG";  // cut after "AB"
  NoticeTree tree(config("2:250/10 256\r\n", "Sysop", "NET", logPath));
  fs::create_directories(tree.dir / directory / "ABCD");
  writeFile(tree.dir / directory / "AB", standardLog);
  writeFile(tree.dir / directory / "fax.log", "not read");
  writeFile(tree.dir / directory / "ABCD" / "FAX.LOG", "not read");
  RunResult result = tree.run({}, {"--check", "NOTICE.CFG"});
  std::string output = shown(tree, result);
  EXPECT_EQ(result.exitCode, 0) << output;
  const std::string cut = directory + "/AB";
  EXPECT_NE(
      output.find("\r\n  fax log: " + cut + " (ROOT/" + cut + "): 47 bytes, 3 lines, CR LF\r\n"),
      std::string::npos)
      << output;
  EXPECT_NE(output.find("\r\n  text line 1 (log line 1): \"Fax from 555 0100\"\r\n"),
            std::string::npos)
      << output;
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
  auto before = messages(root.path);
  RunResult result = runProgram(PELLUCID_EXE, {"--check", "C:\\FAX\\PELLUCID.CFG"},
                                {.workingDirectory = root / "FAX",
                                 .extraEnvironment = {"DOS_DRIVE_C=" + root.path.string()}});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("\r\n  attribute: 257 = private, local\r\n"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("\r\n  message 1: C:\\BBS\\NETMAIL\\1.MSG ("), std::string::npos)
      << result.output;
  EXPECT_EQ(messages(root.path), before);
}

}  // namespace
}  // namespace pellucidtest

namespace pellucidtest {
namespace {

// What a mail processor will make of the notice, seen in advance: the case
// of the new name against the messages there, number 1, a high-water mark
// in 1.MSG, and the sending address.
struct MailSetUp {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // in NET
  std::vector<std::string> environment;
  std::vector<std::string> lines;  // whole lines of the output
};

void PrintTo(const MailSetUp& s, std::ostream* os) {
  *os << s.name;
}

// A stored message whose reply-to field holds mark, as a mail processor
// writes its high-water mark into 1.MSG.
std::string markMessage(std::uint16_t mark) {
  std::string m = expectedHeader(field("All", 36), {0, 0, 0});
  putWord(m, 184, mark);
  return m + '\0';
}

const std::string noticeText = standardMessage("a", "b", "c");

const MailSetUp mailSetUps[] = {
    {"lowerCaseMessagesThere",
     {{"1.msg", ""}, {"2.msg", noticeText}},
     {},
     {"! name case: the new name is in upper case (N.MSG; DOS_NAME_CASE=lower makes n.msg), the "
      "messages there are all in lower case: a mail processor that reads only those names skips "
      "the notice; set DOS_NAME_CASE=lower"}},
    {"lowerCaseAsSet",
     {{"1.msg", ""}},
     {"DOS_NAME_CASE=lower"},
     {"  name case: the new name is in lower case (n.msg, DOS_NAME_CASE=lower), as the messages "
      "there"}},
    {"upperCaseMessagesThere",
     {{"1.MSG", ""}},
     {"DOS_NAME_CASE=lower"},
     {"! name case: the new name is in lower case (n.msg, DOS_NAME_CASE=lower), the messages "
      "there are all in upper case: a mail processor that reads only those names skips the "
      "notice; set DOS_NAME_CASE=asis"}},
    {"noMessagesYet",
     {},
     {},
     {"  name case: the new name is in upper case (N.MSG; DOS_NAME_CASE=lower makes n.msg); mail "
      "processors that read only lower-case names (CrashMail on Linux) need DOS_NAME_CASE=lower",
      "! number 1: mail processors that keep a high-water mark in 1.MSG (CrashMail) never send "
      "message 1 and may write their mark over it; put an empty 1.MSG (1.msg) in the netmail "
      "directory before the first notice"}},
    {"highWaterMarkAboveTheNumber",
     {{"1.MSG", markMessage(5)}, {"3.MSG", noticeText}},
     {},
     {"! high-water mark: 1.MSG's reply-to field holds 5: a mail processor that keeps its mark "
      "there (CrashMail with MSG_HIGHWATER) sends only messages above it, and the notice would be "
      "2; numbers below the mark are free again after kill when sent (128): leave that bit out "
      "of the attribute, or turn the mark off"}},
    {"highWaterMarkAtTheNumber",
     {{"1.MSG", markMessage(2)}},
     {},
     {"! high-water mark: 1.MSG's reply-to field holds 2: a mail processor that keeps its mark "
      "there (CrashMail with MSG_HIGHWATER) sends only messages above it, and the notice would be "
      "2; numbers below the mark are free again after kill when sent (128): leave that bit out "
      "of the attribute, or turn the mark off"}},
    {"highWaterMarkBelowTheNumber",
     {{"1.MSG", markMessage(2)}, {"2.MSG", noticeText}},
     {},
     {"  high-water mark: 1.MSG's reply-to field holds 2, below 3: a mail processor that keeps "
      "its mark there sends the notice"}},
    {"sendingAddressSet",
     {{"1.MSG", ""}},
     {"PELLUCID_OWN_ADDRESS=2:2400/10"},
     {"  sending address: 2:2400/10 (PELLUCID_OWN_ADDRESS)",
      "  address: zone 2, net 250, node 10 (the header stores net and node; the zone is the "
      "sending system's)"}},
    {"sendingAddressNoAddress",
     {{"1.MSG", ""}},
     {"PELLUCID_OWN_ADDRESS=2:2400/10.5"},
     {"! sending address: " + std::to_string(ownNet) + "/" + std::to_string(ownNode) +
      " (the build default: PELLUCID_OWN_ADDRESS=\"2:2400/10.5\" is not zone:net/node)"}},
    {"otherZoneInAnIntlLine",
     {{"1.MSG", ""}},
     {"PELLUCID_OWN_ADDRESS=1:2400/10"},
     {"  address: zone 2, net 250, node 10 (the header stores net and node; an INTL line names the "
      "zone)",
      "  INTL line (before the text): \"^AINTL 2:250/10 1:2400/10\"", "  message size: 263 bytes"}},
};

class MailProcessorSetUp : public testing::TestWithParam<MailSetUp> {};

TEST_P(MailProcessorSetUp, SeenByTheCheck) {
  const MailSetUp& s = GetParam();
  NoticeTree tree;
  for (const auto& [name, bytes] : s.files) writeFile(tree.net / name, bytes);
  auto before = messages(tree.dir.path);
  RunResult result = tree.run({.extraEnvironment = s.environment}, {"--check", "NOTICE.CFG"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  for (const std::string& line : s.lines) {
    EXPECT_NE(result.output.find("\r\n" + line + "\r\n"), std::string::npos) << "no line\n"
                                                                             << line << "\nin\n"
                                                                             << result.output;
  }
  EXPECT_EQ(messages(tree.dir.path), before);
}

INSTANTIATE_TEST_SUITE_P(Notice, MailProcessorSetUp, testing::ValuesIn(mailSetUps),
                         [](const testing::TestParamInfo<MailSetUp>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pellucidtest

namespace pellucidtest {
namespace {

// The check reads what a real run reads, in the run's order: every file
// that the run opens (or tries to), and the netmail directory that it lists,
// is opened or listed by the check too, in the same order (see
// opentrace.h), and the check ends as the run does. The check goes first:
// it changes nothing.
#ifndef _WIN32
void expectRunOrder(const NoticeTree& tree, const RunOptions& options) {
  const std::vector<fs::path> listings = {tree.net};
  TracedRun check = runRecordingOpens(PELLUCID_EXE, {"--check", "NOTICE.CFG"}, tree.inTree(options),
                                      tree.dir.path, listings);
  TracedRun run = runRecordingOpens(PELLUCID_EXE, {"NOTICE.CFG"}, tree.inTree(options),
                                    tree.dir.path, listings);
  EXPECT_EQ(check.result.exitCode, run.result.exitCode) << check.result.output;
  EXPECT_FALSE(run.opened.empty()) << run.result.output;
  std::string why = notInOrder(run.opened, check.opened);
  EXPECT_TRUE(why.empty()) << why;
}
#endif

TEST(CheckOrder, StandardSetUp) {
#ifdef _WIN32
  GTEST_SKIP() << "strace records the opens of POSIX programs";
#else
  std::string why = openTraceUnavailable();
  if (!why.empty()) GTEST_SKIP() << why;
  NoticeTree tree;
  // Messages there already: the run and the check look at 1.MSG.
  writeFile(tree.net / "1.MSG", std::string(190, '\0'));
  writeFile(tree.net / "2.MSG", std::string(190, '\0'));
  expectRunOrder(tree, {});
#endif
}

TEST_P(BrokenSetUp, CheckReadsInTheRunsOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "strace records the opens of POSIX programs";
#else
  std::string why = openTraceUnavailable();
  if (!why.empty()) GTEST_SKIP() << why;
  const Broken& broken = GetParam();
  NoticeTree tree(broken.config, broken.log);
  if (!broken.netmailDirectory) fs::remove(tree.net);
  expectRunOrder(tree, {.extraEnvironment = {"PELLUCID_OWN_ADDRESS=2:1/2"}});
#endif
}

}  // namespace
}  // namespace pellucidtest

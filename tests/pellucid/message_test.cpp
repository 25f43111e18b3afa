// The message file: header bytes and the three text lines taken from the log.
#include <string>

#include "pellucidtest.h"

namespace {

using namespace pellucidtest;

// The whole run against an empty netmail directory, with the tree's own configuration and log. An
// empty output and exit code 0 are part of the contract, as is the count of files: one message per
// run.
TEST(Notice, EmptyDirectoryGetsOneMsgWithHeaderAndThreeLines) {
  NoticeTree tree;
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "");  // nothing on the screen
  auto files = messages(tree.net);
  ASSERT_EQ(files.size(), 1u);
  // Indexing the map with a name that is absent yields an empty string, so a message stored under
  // another name fails this comparison too.
  EXPECT_BYTES(standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK"),
               files["1.MSG"]);
}

// line1 and line2 are the log's first two lines; line3 is its last line, and stays empty when the
// log has fewer than three.
struct LogCase {
  const char* name;
  std::string log;
  std::string line1, line2, line3;
};

// googletest finds this by argument type, so it must stay in the namespace of LogCase.
void PrintTo(const LogCase& c, std::ostream* os) {
  *os << c.name;
}

// Must stand before logCases: objects in one source file are initialized in the order of their
// definitions.
const std::string x300(300, 'x');

// Literals are split after \x1a because a hex escape swallows every hex digit that follows, here c
// or d. Texts holding zero bytes pass their length (8 and 13), or they would end at the first
// zero.
const LogCase logCases[] = {
    {"empty", "", "", "", ""},
    {"oneLine", "only\r\n", "only", "", ""},
    {"oneLineWithoutLineEnd", "only", "only", "", ""},
    {"twoLines", "first\r\nsecond\r\n", "first", "second", ""},
    {"threeLines", "first\r\nsecond\r\nthird\r\n", "first", "second", "third"},
    {"manyLines", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\nlast\r\n", "a", "b", "last"},
    {"endsInEmptyLine", "a\r\nb\r\nc\r\n\r\n", "a", "b", ""},
    {"endMarkAfterThirdLine",
     "a\r\nb\r\nc\r\n\x1a"
     "d\r\ne\r\n",
     "a", "b", "c"},
    {"endMarkInsideSecondLine",
     "a\r\nb\x1a"
     "c\r\nd\r\n",
     "a", "b", ""},
    {"lineOf300CutTo255", x300 + "\r\n" + x300 + "\r\n" + x300 + "\r\n", std::string(255, 'x'),
     std::string(255, 'x'), std::string(255, 'x')},
    {"lfAloneIsNoLineEnd", "a\nb\nc\n", "a\nb\nc\n", "", ""},
    {"crCrLfIsTwoLineEnds", "a\r\r\nb\r\n", "a", "", "b"},
    // Every byte is copied, but for a zero byte (a blank) and the kludge
    // mark 1 ("@"): the remote station id in a log forges no kludge line.
    {"bytesCopiedButZeroAndKludgeMark", std::string("\x00\t\xff\xb0 \x02\x7f\x8d", 8) + "\r\n",
     std::string(" \t\xff\xb0 \x02\x7f\x8d", 8), "", ""},
    {"stationIdForgingAnIntlLine",
     "FAX RECEIVED FROM Station\r\x01INTL 3:633/267 2:1/2\r\nPages: 1\r\n\x01"
     "FMPT 5\x01\r\n",
     "FAX RECEIVED FROM Station", "@INTL 3:633/267 2:1/2", "@FMPT 5@"},
    {"zeroBytesInEveryLine", std::string("a\0b\r\n\0\r\nc\0\0\r\n", 13), "a b", " ", "c  "},
};

class LogLines : public ::testing::TestWithParam<LogCase> {};

// The size is checked apart from standardMessage: 196 is the 190-byte header plus three CR LF
// pairs, so "only" gives 200 bytes and three lines cut to 255 give 961.
TEST_P(LogLines, GiveFirstSecondAndLastLine) {
  const LogCase& c = GetParam();
  NoticeTree tree(config(), c.log);
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::string message = readMessage(tree.net / "1.MSG");
  EXPECT_BYTES(standardMessage(c.line1, c.line2, c.line3), message);
  EXPECT_EQ(message.size(), 196 + c.line1.size() + c.line2.size() + c.line3.size());
}

// The case names become test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Notice, LogLines, ::testing::ValuesIn(logCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Four lines go in and the third must vanish, which tells "last line" from "third line".
TEST(Notice, LogFromStandardInputWhenItsPathIsEmpty) {
  NoticeTree tree(config("2:250/10 256\r\n", "Sysop", "NET", ""));
  RunOptions options;
  options.standardInput = "in one\r\nin two\r\nin three\r\nin four\r\n";
  RunResult r = tree.run(options);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(standardMessage("in one", "in two", "in four"), readMessage(tree.net / "1.MSG"));
}

// Only an empty name means standard input: a log named with one character
// is a file like any other.
TEST(Notice, OneCharacterLogNameIsAFile) {
  NoticeTree tree(config("2:250/10 256\r\n", "Sysop", "NET", "L"));
  writeFile(tree.dir / "L", "From the file\r\n1 page\r\nreceived\r\n");
  RunOptions options;
  // The two sources differ in every line but the last, so the message shows which one was read.
  options.standardInput = "From standard input\r\n2 pages\r\nreceived\r\n";
  RunResult r = tree.run(options);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(standardMessage("From the file", "1 page", "received"),
               readMessage(tree.net / "1.MSG"));
}

TEST(Notice, MissingLogEndsWithReportAndTouchesNothing) {
  NoticeTree tree;
  // The tree comes with a log, which has to go before the run.
  fs::remove(tree.dir / "FAX.LOG");
  writeFile(tree.net / "1.MSG", "keep");
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.output, reportFrom(2, mainModule, "pellucid/main.cpp", {"rt::openRead(log)"}));
  // Comparing the whole map shows both that 1.MSG kept its text and that no message was added
  // beside it.
  EXPECT_EQ(messages(tree.net), (std::map<std::string, std::string>{{"1.MSG", "keep"}}));
}

}  // namespace

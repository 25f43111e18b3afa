// Where the message goes: the netmail directory as configured, with one
// backslash and the message name after it.
#include <map>
#include <regex>
#include <string>

#include "pellucidtest.h"
#ifndef _WIN32
#include "privateroot.h"
#endif

namespace {

using namespace pellucidtest;

const std::string message = standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK");

struct DirectoryCase {
  const char* name;
  std::string netmailDir;  // as configured
  std::string hostDir;     // where the message must appear, under the tree
};

void PrintTo(const DirectoryCase& c, std::ostream* os) {
  *os << c.name;
}

const DirectoryCase directoryCases[] = {
    {"trailingBackslash", "NET\\", "NET"},
    {"subdirectoryWithBackslashes", "BBS\\MAIL\\NET", "BBS/MAIL/NET"},
    {"forwardSlashes", "BBS/MAIL/NET", "BBS/MAIL/NET"},
    {"mappedDrive", "N:\\NET", "drive-n/NET"},
    {"mappedDriveRoot", "N:", "drive-n"},
};

class Directories : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(Directories, MessageLandsThere) {
  const DirectoryCase& c = GetParam();
  NoticeTree tree(config("2:250/10 256\r\n", "Sysop", c.netmailDir));
  fs::create_directories(tree.dir / c.hostDir);
  RunOptions options;
  options.extraEnvironment.push_back("DOS_DRIVE_N=" + (tree.dir / "drive-n").string());
  RunResult r = tree.run(options);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(message, readMessage(tree.dir / c.hostDir / "1.MSG"));
  auto files = messages(tree.dir / c.hostDir);
  EXPECT_EQ(files.count("1.MSG"), 1u);
}

INSTANTIATE_TEST_SUITE_P(NetmailPaths, Directories, ::testing::ValuesIn(directoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetmailPaths, MissingNetmailDirectoryEndsWithThreeAndCreatesNothing) {
  NoticeTree tree(config("2:250/10 256\r\n", "Sysop", "NOWHERE"));
  auto before = messages(tree.dir.path);
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.output,
            reportFrom(3, numberModule, "pellucid/messagenumber.cpp", {"rt::listDirectory("}));
  EXPECT_EQ(messages(tree.dir.path), before);
}

// A name longer than 79 characters would be cut to some other name, or to a
// file beside the netmail directory: the run stops first (201).
const std::string nameTooLong =
    reportFrom(201, numberModule, "pellucid/messagenumber.cpp", {"rt::requireWholeName("});

TEST(NetmailPaths, MessageNameLongerThan79Characters) {
  std::string dir73 = "D" + std::string(71, 'd') + "X";  // 73 + "\1.MSG" = 79
  std::string dir74 = dir73 + "Y";
  NoticeTree fits(config("2:250/10 256\r\n", "Sysop", dir73));
  fs::create_directory(fits.dir / dir73);
  RunResult r = fits.run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(message, readMessage(fits.dir / dir73 / "1.MSG"));

  NoticeTree tooLong(config("2:250/10 256\r\n", "Sysop", dir74));
  fs::create_directory(tooLong.dir / dir74);
  auto before = messages(tooLong.dir.path);
  r = tooLong.run();
  EXPECT_EQ(r.exitCode, 201);
  EXPECT_EQ(r.output, nameTooLong);
  EXPECT_EQ(messages(tooLong.dir.path), before);
}

TEST(NetmailPaths, NumberGrowsPastTheLengthLimit) {
  // 9.MSG still fits, 10.MSG would not: stop rather than cut.
  std::string dir73 = "E" + std::string(72, 'e');
  NoticeTree tree(config("2:250/10 256\r\n", "Sysop", dir73));
  for (int n = 1; n <= 9; ++n) writeFile(tree.dir / dir73 / (std::to_string(n) + ".MSG"), "x");
  auto before = messages(tree.dir.path);
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, 201);
  EXPECT_EQ(r.output, nameTooLong);
  EXPECT_EQ(messages(tree.dir.path), before);
}

// The check stops where the run does, and names the run's own report.
TEST(NetmailPaths, CheckOfALongNameGivesTheRunsReport) {
  std::string dir74 = "D" + std::string(72, 'd') + "Y";
  NoticeTree tree(config("2:250/10 256\r\n", "Sysop", dir74));
  fs::create_directory(tree.dir / dir74);
  auto before = messages(tree.dir.path);
  RunResult r = tree.run({}, {"--check", "NOTICE.CFG"});
  EXPECT_EQ(r.exitCode, 201);
  std::string report = nameTooLong.substr(0, nameTooLong.size() - 2);  // without its CR LF
  EXPECT_NE(r.output.find("\\1.MSG\": the name is longer than 79 characters and would be cut; a "
                          "real run ends here with " +
                          report + "\r\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(messages(tree.dir.path), before);
}

// A netmail directory of "" names the message directly in the root
// directory, "\N.MSG" ("/N.MSG"), whose stage works in "/" itself. The
// run's "/" is a private one, so nothing reaches the machine's own; the
// configuration and the log come on standard input.
TEST(NetmailPaths, MessageDirectlyInTheRootDirectory) {
#ifdef _WIN32
  GTEST_SKIP() << "a private root directory is made with a Linux mount namespace";
#else
  if (underEmulator()) GTEST_SKIP() << "the private root runs host programs only";
  TempDir dir;
  PrivateRoot root(dir / "layer");
  if (!root.made()) GTEST_SKIP() << root.why;
  RunOptions options = root.launch();
  options.standardInput = config("2:250/10 256\r\n", "Sysop", "", "") + standardLog;
  options.removeEnvironment = {"DOS_NAME_CASE", "PELLUCID_OWN_ADDRESS", "DOS_LINE_ENDS"};
  RunResult r = runProgram(PELLUCID_EXE, {}, options);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.errors, "");
  // The number is the first one free in the machine's own "/". Leftover
  // temporaries of earlier runs that this run removed are whiteouts in the
  // layer, not files it wrote.
  auto files = messages(root.written());
  std::erase_if(files, [](const auto& file) { return !file.first.ends_with(".MSG"); });
  ASSERT_EQ(files.size(), 1u) << (files.empty() ? "" : files.begin()->first);
  EXPECT_TRUE(std::regex_match(files.begin()->first, std::regex("[1-9][0-9]*\\.MSG")))
      << files.begin()->first;
  EXPECT_BYTES(message, files.begin()->second);
#endif
}

}  // namespace

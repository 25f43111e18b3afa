// A FidoNet mail processor takes the notice: crashmail (Debian package
// crashmail) scans a *.msg netmail directory that holds a message written
// from the sample configuration, with new names in lower case, and packs it
// for the destination node. Skipped when crashmail is not installed.
#include <string>

#include "crashmail.h"
#include "pellucidtest.h"

namespace {

using namespace pellucidtest;
using crashmail::word;

// Zero-terminated recipient, sender and subject of a packed message.
constexpr char packedTexts[] = "Sysop\0Pellucidator v1.0\0FAX RECEIVED";

TEST(MailProcessor, CrashmailPacksTheSampleNotice) {
#ifdef _WIN32
  GTEST_SKIP() << "crashmail, the mail processor, is a Linux program";
#endif
  std::string program = bbstest::findProgram("crashmail");
  if (program.empty()) GTEST_SKIP() << "crashmail is not installed (Debian package crashmail)";

  TempDir dir;
  crashmail::Tree tree = crashmail::layOut(dir.path, ownNet, ownNode);
  fs::path netmail = tree.netmail;

  RunOptions options;
  options.workingDirectory = tree.sample;
  options.extraEnvironment = {"DOS_DRIVE_C=" + tree.drive.string(), "DOS_NAME_CASE=lower"};
  RunResult r = runProgram(PELLUCID_EXE, {"PELLUCID.CFG"}, options);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(fs::exists(netmail / "2.msg"));

  RunOptions scan;
  scan.workingDirectory = dir.path;
  RunResult c = runProgram(program, tree.scanArguments(), scan);
  std::string log = readFile(tree.log);
  ASSERT_EQ(c.exitCode, 0) << c.output << log;
  EXPECT_NE(log.find("Exporting message #2 from \"Pellucidator v1.0\" to \"Sysop\" at 2:250/10"),
            std::string::npos)
      << log;

  // The packed message: type 2, the addresses, the attribute without the
  // Local bit (it stays home), cost, the date field as it is, the names, the
  // subject, then our three lines.
  std::string stored = readFile(netmail / "2.msg");
  ASSERT_GE(stored.size(), 190u);
  std::string date = stored.substr(144, 20);
  EXPECT_TRUE(isMessageDate(date)) << hexDiff(anyDate, date);
  std::string packed = word(2) + word(ownNode) + word(10) + word(ownNet) + word(250) + word(1) +
                       word(0) + date + std::string(packedTexts, sizeof packedTexts) +
                       "FAX RECEIVED 03/14/95 14:02 FROM +1 555 0100\r\n"
                       "Pages: 3  Speed: 9600  File: C:\\FAX\\IN\\FAX0042.FAX\r\n"
                       "Session ended 14:05, 3 pages, no errors\r\n";
  int packets = 0;
  for (const auto& entry : fs::directory_iterator(dir / "packets")) {
    ++packets;
    std::string bytes = readFile(entry.path());
    EXPECT_NE(bytes.find(packed), std::string::npos) << hexDiff(packed, bytes.substr(58));
  }
  EXPECT_EQ(packets, 1) << log;

  // The stored message is marked Sent (bit 3) and otherwise kept; the
  // marker is left alone.
  stored = readMessage(netmail / "2.msg");
  EXPECT_EQ(static_cast<unsigned char>(stored[186]), 0x01 | 0x08);
  EXPECT_EQ(static_cast<unsigned char>(stored[187]), 0x01);
  EXPECT_EQ(stored.substr(0, 176),
            expectedHeader(field("Sysop", 36), {250, 10, 257}).substr(0, 176));
  EXPECT_EQ(readFile(netmail / "1.msg"), "");
}

}  // namespace

// A FidoNet mail processor takes the notice: crashmail (Debian package
// crashmail) scans a *.msg netmail directory that holds a message written
// from the sample configuration, with new names in lower case, and packs it
// for the destination node. Skipped when crashmail is not installed.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>

#include "pellucidtest.h"

namespace {

using namespace pellucidtest;

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
#ifndef _WIN32
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
#endif
    start = end + 1;
  }
  return "";
}

// Zero-terminated date, recipient, sender and subject of a packed message.
constexpr char packedTexts[] = "a\0Sysop\0Pellucidator v1.0\0FAX RECEIVED";

std::string word(std::uint16_t value) {
  std::string w;
  putWord(w, 0, value);
  return w;
}

TEST(MailProcessor, CrashmailPacksTheSampleNotice) {
#ifdef _WIN32
  GTEST_SKIP() << "crashmail, the mail processor, is a Linux program";
#endif
  std::string crashmail = findProgram("crashmail");
  if (crashmail.empty()) GTEST_SKIP() << "crashmail is not installed (Debian package crashmail)";

  TempDir dir;
  // The sample configuration names C:\FAX\FAX.LOG and C:\BBS\NETMAIL.
  fs::path drive = dir / "c";
  fs::path netmail = drive / "bbs" / "netmail";
  fs::create_directories(netmail);
  fs::path sample = fs::path(PROJECT_SOURCE_DIR) / "examples" / "pellucid";
  writeFile(drive / "fax" / "fax.log", readFile(sample / "FAX.LOG"));
  writeFile(netmail / "1.msg", "");  // crashmail's marker, never sent on
  for (const char* d : {"inbound", "outbound", "packets", "temp"}) fs::create_directory(dir / d);

  RunOptions options;
  options.workingDirectory = sample;
  options.extraEnvironment = {"DOS_DRIVE_C=" + drive.string(), "DOS_NAME_CASE=lower"};
  RunResult r = runProgram(PELLUCID_EXE, {"PELLUCID.CFG"}, options);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(fs::exists(netmail / "2.msg"));

  std::string own = "2:" + std::to_string(ownNet) + "/" + std::to_string(ownNode);
  std::string prefs = "SYSOP \"Sysop\"\n";
  prefs += "LOGFILE \"" + (dir / "crashmail.log").string() + "\"\nLOGLEVEL 6\n";
  prefs += "STATSFILE \"" + (dir / "crashmail.stats").string() + "\"\n";
  prefs += "INBOUND \"" + (dir / "inbound").string() + "\"\n";
  prefs += "OUTBOUND \"" + (dir / "outbound").string() + "\"\n";
  prefs += "PACKETDIR \"" + (dir / "packets").string() + "\"\n";
  prefs += "TEMPDIR \"" + (dir / "temp").string() + "\"\n";
  prefs += "CREATEPKTDIR \"" + (dir / "temp").string() + "\"\n";
  prefs += "DEFAULTZONE 2\nAKA " + own + "\nDOMAIN \"FidoNet\"\n";
  prefs += "NODE 2:250/10 \"\" \"\" PACKNETMAIL\n";
  prefs += "ROUTE \"*:*/*.*\" \"2:250/10\" " + own + "\n";
  prefs += "NETMAIL \"NETMAIL\" " + own + " MSG \"" + netmail.string() + "\"\n";
  writeFile(dir / "crashmail.prefs", prefs);

  RunOptions scan;
  scan.workingDirectory = dir.path;
  RunResult c =
      runProgram(crashmail, {"SETTINGS", (dir / "crashmail.prefs").string(), "SCAN"}, scan);
  std::string log = readFile(dir / "crashmail.log");
  ASSERT_EQ(c.exitCode, 0) << c.output << log;
  EXPECT_NE(log.find("Exporting message #2 from \"Pellucidator v1.0\" to \"Sysop\" at 2:250/10"),
            std::string::npos)
      << log;

  // The packed message: type 2, the addresses, the attribute without the
  // Local bit (it stays home), cost, the date field as it is, the names, the
  // subject, then our three lines.
  std::string packed = word(2) + word(ownNode) + word(10) + word(ownNet) + word(250) + word(1) +
                       word(0) + std::string(packedTexts, sizeof packedTexts) +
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
  std::string stored = readFile(netmail / "2.msg");
  ASSERT_GE(stored.size(), 190u);
  EXPECT_EQ(static_cast<unsigned char>(stored[186]), 0x01 | 0x08);
  EXPECT_EQ(static_cast<unsigned char>(stored[187]), 0x01);
  EXPECT_EQ(stored.substr(0, 176),
            expectedHeader(field("Sysop", 36), {250, 10, 257}).substr(0, 176));
  EXPECT_EQ(readFile(netmail / "1.msg"), "");
}

}  // namespace

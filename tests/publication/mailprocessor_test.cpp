// A mail processor scanning in a loop while many pellucid runs write: every
// message that crashmail (Debian package crashmail) packs is whole, and
// every message written is packed once. Skipped when crashmail is not
// installed.
#ifndef _WIN32
#include <atomic>
#include <iostream>
#include <thread>

#include "crashmail.h"
#include "publication.h"

namespace publication {
namespace {

using crashmail::word;

TEST(MailProcessorScanning, EveryPackedMessageIsWhole) {
  std::string program = bbstest::findProgram("crashmail");
  if (program.empty()) GTEST_SKIP() << "crashmail is not installed (Debian package crashmail)";
  constexpr int rounds = 50;
  constexpr int atOnce = 4;

  bbstest::TempDir dir;
  crashmail::Tree tree = crashmail::layOut(dir.path, PELLUCID_OWN_NET, PELLUCID_OWN_NODE);
  path netmail = tree.netmail;
  Launch scan = bounded();
  scan.workingDirectory = dir.path;

  Launch writer = bounded();
  writer.workingDirectory = tree.sample;
  writer.extraEnvironment = {"DOS_DRIVE_C=" + tree.drive.string(), "DOS_NAME_CASE=lower"};

  // Each scan's packets are taken away before the next scan, which could
  // otherwise reuse a name within the same second.
  path collected = dir / "collected";
  fs::create_directory(collected);
  std::atomic<bool> stop{false};
  std::atomic<int> scans{0}, failedScans{0};
  auto scanOnce = [&] {
    if (run(program, tree.scanArguments(), scan) != 0) ++failedScans;
    int n = ++scans;
    for (const auto& entry : fs::directory_iterator(dir / "packets")) {
      fs::rename(entry.path(),
                 collected / (std::to_string(n) + "-" + entry.path().filename().string()));
    }
  };
  std::thread scanner([&] {
    while (!stop.load()) scanOnce();
  });
  int failedRuns = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<Started> runs;
    for (int i = 0; i < atOnce; ++i) runs.push_back(start(PELLUCID_EXE, {"PELLUCID.CFG"}, writer));
    for (Started s : runs) failedRuns += wait(s) != 0;
  }
  stop = true;
  scanner.join();
  scanOnce();  // whatever the loop left
  EXPECT_EQ(failedRuns, 0);
  EXPECT_EQ(failedScans.load(), 0) << readFile(tree.log);

  // A packed message: the addresses, the date (the time of its run, 19
  // characters and a zero byte), the names, the subject and our three lines
  // (crashmail puts its Via line after them).
  std::string words = word(2) + word(PELLUCID_OWN_NODE) + word(10) + word(PELLUCID_OWN_NET) +
                      word(250) + word(1) + word(0);
  std::string names = std::string("Sysop\0Pellucidator v1.0\0FAX RECEIVED\0", 37);
  std::string text =
      "FAX RECEIVED 03/14/95 14:02 FROM +1 555 0100\r\n"
      "Pages: 3  Speed: 9600  File: C:\\FAX\\IN\\FAX0042.FAX\r\n"
      "Session ended 14:05, 3 pages, no errors\r\n\r\x01Via ";
  std::size_t packed = 0, wholes = 0;
  int packets = 0;
  for (const auto& entry : fs::directory_iterator(collected)) {
    std::string bytes = readFile(entry.path());
    for (std::size_t at = bytes.find(names); at != std::string::npos;
         at = bytes.find(names, at + 1)) {
      ++packed;
      std::size_t start = at >= 34 ? at - 34 : 0;
      wholes += at >= 34 && bytes.compare(start, words.size(), words) == 0 &&
                bytes[at - 1] == '\0' && bytes[at - 20] != '\0' &&
                bytes.compare(at + names.size(), text.size(), text) == 0;
    }
    ++packets;
  }
  std::size_t written = namesLike(netmail, "[0-9]+\\.msg").size() - 1;  // less the marker
  EXPECT_EQ(written, static_cast<std::size_t>(rounds * atOnce));
  EXPECT_EQ(packed, written) << "every message packed once";
  EXPECT_EQ(wholes, packed) << "every packed message whole";
  EXPECT_TRUE(namesLike(netmail, pellucidTemporary).empty());
  std::cout << "measured: " << rounds * atOnce << " pellucid runs (" << atOnce
            << " at once) while crashmail scanned " << scans.load() << " times: " << packed
            << " messages packed in " << packets << " packets, " << wholes << " whole\n";
}

}  // namespace
}  // namespace publication
#endif  // _WIN32

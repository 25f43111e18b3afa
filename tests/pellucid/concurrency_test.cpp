// Runs at the same moment into one netmail directory: every run gets a
// number of its own and no message is cut or overwritten.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pellucidtest.h"

namespace {

using namespace pellucidtest;

constexpr int runs = 20;

std::string recipientOf(int run) {
  return "Run " + std::to_string(run);
}

TEST(Concurrency, TwentyRunsAtOnceGiveTwentyDistinctCompleteMessages) {
  TempDir dir;
  fs::path net = dir / "NET";
  fs::create_directory(net);
  // Every run reads its own configuration and then waits on the one FIFO
  // GATE as its log: opening the writing end releases them together, so
  // they search the directory at about the same moment.
#ifdef _WIN32
  // Windows has no FIFO: an empty log, and the runs meet as they start.
  writeFile(dir / "GATE", "");
#else
  ASSERT_EQ(mkfifo((dir / "GATE").c_str(), 0600), 0);
#endif
  for (int i = 0; i < runs; ++i) {
    writeFile(dir / ("RUN" + std::to_string(i) + ".CFG"),
              config("2:250/10 256\r\n", recipientOf(i), "NET", "GATE"));
  }
  std::vector<RunResult> results(runs);
  std::vector<std::thread> threads;
  for (int i = 0; i < runs; ++i) {
    threads.emplace_back([&, i] {
      RunOptions options;
      options.workingDirectory = dir.path;
      options.removeEnvironment.push_back("DOS_NAME_CASE");
      results[i] = runProgram(PELLUCID_EXE, {"RUN" + std::to_string(i) + ".CFG"}, options);
    });
  }
  // Give the runs time to reach the gate; a late one passes it on its own
  // while it stays open. It stays open until every run has made its file (or
  // half a minute has gone by, when the checks below will tell what went wrong).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
#ifndef _WIN32
  // The writing end opens once a run waits at the gate. Without waiting for
  // it in open: runs that all ended before the gate would hang the test.
  // Not inherited: a run started after this open would hold the writing end
  // and never see the end of its log.
  int gate = -1;
  auto opened = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (gate < 0 && std::chrono::steady_clock::now() < opened) {
    gate = ::open((dir / "GATE").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (gate < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(gate, 0) << "no run opened its log";
#endif
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto fileCount = [&] {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(net)) ++n;
    return n;
  };
  while (fileCount() < runs && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
#ifndef _WIN32
  if (gate >= 0) ::close(gate);  // the end of every log: three empty lines
#endif
  for (auto& t : threads) t.join();

  for (int i = 0; i < runs; ++i) {
    EXPECT_EQ(results[i].exitCode, 0) << "run " << i << ": " << results[i].output;
    EXPECT_EQ(results[i].output, "");
  }
  auto files = snapshot(net);
  EXPECT_EQ(files.size(), static_cast<std::size_t>(runs));
  std::set<std::string> recipients;
  for (int n = 1; n <= runs; ++n) {
    std::string name = std::to_string(n) + ".MSG";
    ASSERT_EQ(files.count(name), 1u) << name;
    std::string bytes = withAnyDate(files[name]);
    ASSERT_EQ(bytes.size(), 196u) << name;
    std::string recipient = bytes.substr(36, bytes.find('\0', 36) - 36);
    recipients.insert(recipient);
    EXPECT_BYTES(expectedMessage(field(recipient, 36), standardAddress, "", "", ""), bytes);
  }
  std::set<std::string> expected;
  for (int i = 0; i < runs; ++i) expected.insert(recipientOf(i));
  EXPECT_EQ(recipients, expected);
}

}  // namespace

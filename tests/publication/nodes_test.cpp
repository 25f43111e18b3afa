// Several nodes at once: quorvel runs for callers of different security
// levels, started together, round after round, while a reader polls the
// display file as a BBS showing it would. Every state the reader sees must
// be some run's whole output (or the old file): never a mix of two runs, a
// part of one, or no file at all.
#ifndef _WIN32
#include <atomic>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "publication.h"

namespace publication {
namespace {

// What the reader saw while the rounds ran.
struct Seen {
  long reads = 0;
  long missing = 0;  // the display file was not there
  long foreign = 0;  // a state that is no run's whole output
  std::string firstForeign;
  std::set<std::size_t> states;  // indexes into the allowed states
};

std::string readWhole(const path& file, bool& found) {
  std::ifstream in(file, std::ios::binary);
  found = static_cast<bool>(in);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct RoundsResult {
  Seen seen;
  int rounds = 0;
  int badEnds = 0;   // a round that left another state or a temporary file
  int badExits = 0;  // a run's exit code differed from its run alone
  std::string firstBadExit;
  // Under wine: runs that wine failed to start or carry through, ending with
  // a code the run alone did not give and nothing of the program's own on
  // standard output or error. What the display file went through is still
  // checked for every round; these runs are counted and shown, not failed.
  int wineFailures = 0;
  std::string firstWineFailure;
};

// Exit code and streams of a run, in words, for a message.
std::string describeExit(int code, const std::string& output, const std::string& errors) {
  return "exit " + std::to_string(code) + ", output \"" + output + "\", errors \"" + errors + "\"";
}

// True when a run printed something of its own: a report or a diagnostic.
bool programSpoke(const std::string& output, const std::string& errors) {
  return output.find("Runtime error") != std::string::npos || errors.rfind("quorvel:", 0) == 0 ||
         errors.find("\nquorvel:") != std::string::npos;
}

// Runs every node `rounds` times, all nodes started together each round.
RoundsResult runRounds(const NodesTree& tree, const std::vector<std::string>& allowed,
                       const std::vector<int>& exits, int rounds) {
  RoundsResult result;
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop.load()) {
      bool found = false;
      std::string bytes = readWhole(tree.display(), found);
      ++result.seen.reads;
      if (!found) {
        ++result.seen.missing;
        continue;
      }
      std::size_t i = 0;
      while (i < allowed.size() && allowed[i] != bytes) ++i;
      if (i == allowed.size()) {
        if (result.seen.foreign++ == 0) result.seen.firstForeign = bytes;
      } else {
        result.seen.states.insert(i);
      }
    }
  });
  for (int round = 0; round < rounds; ++round) {
    std::vector<Started> runs;
    for (std::size_t n = 1; n <= tree.levels.size(); ++n) {
      Launch launch = tree.launch();
      launch.output = tree.dir / ("node" + std::to_string(n) + ".out");
      launch.errors = tree.dir / ("node" + std::to_string(n) + ".err");
      runs.push_back(start(QUORVEL_EXE, {tree.control(static_cast<int>(n))}, launch));
    }
    for (std::size_t n = 0; n < runs.size(); ++n) {
      int code = wait(runs[n]);
      if (code == exits[n]) continue;
      std::string output = readFile(tree.dir / ("node" + std::to_string(n + 1) + ".out"));
      std::string errors = readFile(tree.dir / ("node" + std::to_string(n + 1) + ".err"));
      if (PROGRAMS_UNDER_WINE && !programSpoke(output, errors)) {
        if (result.wineFailures++ == 0)
          result.firstWineFailure = describeExit(code, output, errors);
      } else if (result.badExits++ == 0) {
        result.firstBadExit = describeExit(code, output, errors);
      }
    }
    std::string end = readFile(tree.display());
    bool known = false;
    for (std::size_t i = 1; i < allowed.size(); ++i) known = known || allowed[i] == end;
    if (!known || !namesLike(tree.displayDirectory(), quorvelTemporary).empty()) ++result.badEnds;
    ++result.rounds;
  }
  stop = true;
  reader.join();
  return result;
}

// Each node's output when it runs alone, after the old display file.
std::vector<std::string> aloneOutputs(const NodesTree& tree, std::vector<int>& exits) {
  std::vector<std::string> states = {readFile(tree.display())};
  for (std::size_t n = 1; n <= tree.levels.size(); ++n) {
    exits.push_back(run(QUORVEL_EXE, {tree.control(static_cast<int>(n))}, tree.launch()));
    states.push_back(readFile(tree.display()));
  }
  return states;
}

void report(const char* name, const RoundsResult& r, std::size_t nodes) {
  std::cout << "measured: " << name << ": " << r.rounds << " rounds of " << nodes
            << " nodes, reader saw " << r.seen.reads << " states (" << r.seen.states.size()
            << " different), " << r.seen.foreign << " foreign, " << r.seen.missing
            << " missing; bad ends " << r.badEnds << ", bad exits " << r.badExits;
  if (r.wineFailures != 0) {
    std::cout << "; wine failed " << r.wineFailures << " runs, the first: " << r.firstWineFailure;
  }
  std::cout << "\n";
}

TEST(SeveralNodes, EveryStateSeenIsOneRunsWholeOutput) {
  NodesTree tree({10, 20, 30});
  std::vector<int> exits;
  std::vector<std::string> allowed = aloneOutputs(tree, exits);
  for (std::size_t i = 0; i < exits.size(); ++i) ASSERT_EQ(exits[i], 0) << "node " << i + 1;
  // Three callers, three different files, each of several buffers.
  ASSERT_EQ(std::set<std::string>(allowed.begin(), allowed.end()).size(), 4u);
  for (std::size_t i = 1; i < allowed.size(); ++i) ASSERT_GT(allowed[i].size(), 2000u);

  RoundsResult r = runRounds(tree, allowed, exits, 150);
  report("three nodes", r, 3);
  EXPECT_EQ(r.seen.foreign, 0) << bbstest::hexDiff(allowed[1], r.seen.firstForeign);
  EXPECT_EQ(r.seen.missing, 0);
  EXPECT_EQ(r.badEnds, 0);
  EXPECT_EQ(r.badExits, 0) << r.firstBadExit;
  EXPECT_LE(r.wineFailures, r.rounds * 3 / 100) << r.firstWineFailure;
  EXPECT_GT(r.seen.reads, r.rounds);
}

// A node whose run fails in the middle of its report (a list with a size
// that is no number, 106) puts its own incomplete output in place, and
// still never a mix.
TEST(SeveralNodes, AFailingNodeLeavesItsOwnIncompleteOutput) {
  NodesTree tree({10, 20, 30});
  // Area 3 is seen from level 30 on: only node 3's run reads its list.
  writeFile(tree.bbs() / "LISTS" / "L3.LST", "FILE0.ZIP     1000\r\nFILE1.ZIP     many\r\n");
  std::vector<int> exits;
  std::vector<std::string> allowed = aloneOutputs(tree, exits);
  ASSERT_EQ(exits, (std::vector<int>{0, 0, 106}));
  ASSERT_EQ(std::set<std::string>(allowed.begin(), allowed.end()).size(), 4u);

  RoundsResult r = runRounds(tree, allowed, exits, 100);
  report("three nodes, one failing", r, 3);
  EXPECT_EQ(r.seen.foreign, 0) << bbstest::hexDiff(allowed[1], r.seen.firstForeign);
  EXPECT_EQ(r.seen.missing, 0);
  EXPECT_EQ(r.badEnds, 0);
  EXPECT_EQ(r.badExits, 0) << r.firstBadExit;
  EXPECT_LE(r.wineFailures, r.rounds * 3 / 100) << r.firstWineFailure;
}

}  // namespace
}  // namespace publication
#endif  // _WIN32

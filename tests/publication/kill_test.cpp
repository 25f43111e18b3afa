// Killed at every call: each program runs under strace, which kills it
// (SIGKILL) at the Nth write, open, close, flush, rename, link, unlink, lock
// or descriptor duplicate,
// for N = 1, 2, ... until a run no longer reaches N. Afterwards the display
// file is the old whole one or the new whole one, and the netmail directory
// holds no new message or a whole one, beside at most one temporary file;
// the next run removes that leftover and publishes its own file whole.
// Skipped when strace is not installed (scripts/setup.sh strace).
#ifndef _WIN32
#include <iostream>
#include <map>

#include "publication.h"

namespace publication {
namespace {

struct Outcomes {
  int points = 0;                     // kill points reached
  std::map<std::string, int> counts;  // outcome -> how many points
  std::string text() const {
    std::string t;
    for (const auto& [what, n] : counts)
      t += (t.empty() ? "" : ", ") + what + " " + std::to_string(n);
    return t;
  }
};

// Under strace, a sanitizer build's leak check (which itself traces the
// program) cannot run.
Launch traced(Launch launch) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  launch.extraEnvironment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                    ":detect_leaks=0");
  return launch;
}

std::vector<std::string> underStrace(const std::string& call, int n, const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const std::string& signal = "KILL") {
  std::vector<std::string> args = {
      "-qq",
      "-o",
      "/dev/null",
      "-e",
      "trace=" + call,
      "-e",
      "inject=" + call + ":signal=" + signal + ":when=" + std::to_string(n),
      program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  return args;
}

// The files of a tree but the ones a run may change, for "nothing else".
std::map<std::string, std::string> others(const path& root, const std::set<std::string>& skip,
                                          const std::string& temporary) {
  std::map<std::string, std::string> files = bbstest::snapshot(root);
  std::regex re(".*/" + temporary);
  for (auto it = files.begin(); it != files.end();) {
    bool drop = skip.count(it->first) != 0 || std::regex_match(it->first, re);
    it = drop ? files.erase(it) : std::next(it);
  }
  return files;
}

const std::vector<std::string> calls = {"write", "openat", "close",  "fsync", "rename",
                                        "link",  "linkat", "unlink", "flock", "fcntl"};

TEST(KilledAtEveryCall, Quorvel) {
  SKIP_UNDER_WINE(bbstest::wineCannot::strace);
  std::string strace = findProgram("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  std::string whole;
  {
    NodesTree tree({30}, 12);
    ASSERT_EQ(run(QUORVEL_EXE, {tree.control(1)}, tree.launch()), 0);
    whole = readFile(tree.display());
  }
  const std::string old = "OLD DISPLAY FILE\r\n";
  int total = 0;
  for (const std::string& call : calls) {
    Outcomes outcomes;
    for (int n = 1; n < 400; ++n) {
      SCOPED_TRACE(call + " " + std::to_string(n));
      NodesTree tree({30}, 12);
      auto before = others(tree.dir.path, {"BBS/DISPLAY/DIRSALL.BBS"}, quorvelTemporary);
      int code =
          run(strace, underStrace(call, n, QUORVEL_EXE, {tree.control(1)}), traced(tree.launch()));
      if (code == 0) break;  // N not reached: the run went through
      ASSERT_EQ(code, 128 + SIGKILL);
      ++outcomes.points;
      std::string display = readFile(tree.display());
      std::vector<std::string> left = namesLike(tree.displayDirectory(), quorvelTemporary);
      EXPECT_TRUE(display == old || display == whole) << bbstest::hexDiff(whole, display);
      EXPECT_LE(left.size(), 1u);
      EXPECT_EQ(others(tree.dir.path, {"BBS/DISPLAY/DIRSALL.BBS"}, quorvelTemporary), before);
      std::string outcome = display == old ? "old" : display == whole ? "new" : "torn";
      outcome += left.empty() ? "" : "+leftover";
      ++outcomes.counts[outcome];

      // The next run removes the leftover and publishes its own file.
      ASSERT_EQ(run(QUORVEL_EXE, {tree.control(1)}, tree.launch()), 0);
      EXPECT_EQ(readFile(tree.display()), whole);
      EXPECT_TRUE(namesLike(tree.displayDirectory(), quorvelTemporary).empty());
    }
    total += outcomes.points;
    std::cout << "measured: quorvel killed at " << call << " N=1.." << outcomes.points << ": "
              << outcomes.text() << "\n";
  }
  EXPECT_GT(total, 50);
}

TEST(KilledAtEveryCall, Pellucid) {
  SKIP_UNDER_WINE(bbstest::wineCannot::strace);
  std::string strace = findProgram("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  std::string whole;
  {
    NetmailTree tree;
    ASSERT_EQ(run(PELLUCID_EXE, {"PELLUCID.CFG"}, tree.launch()), 0);
    whole = readMessage(tree.netmail() / "3.MSG");
    ASSERT_EQ(whole.substr(190), NetmailTree::text());
  }
  int total = 0;
  for (const std::string& call : calls) {
    Outcomes outcomes;
    for (int n = 1; n < 400; ++n) {
      SCOPED_TRACE(call + " " + std::to_string(n));
      NetmailTree tree;
      auto before = others(tree.dir.path, {"NETMAIL/3.MSG"}, pellucidTemporary);
      int code =
          run(strace, underStrace(call, n, PELLUCID_EXE, {"PELLUCID.CFG"}), traced(tree.launch()));
      if (code == 0) break;
      ASSERT_EQ(code, 128 + SIGKILL);
      ++outcomes.points;
      bool published = fs::exists(tree.netmail() / "3.MSG");
      if (published) {
        EXPECT_EQ(readMessage(tree.netmail() / "3.MSG"), whole);
      }
      std::vector<std::string> left = namesLike(tree.netmail(), pellucidTemporary);
      EXPECT_LE(left.size(), 1u);
      EXPECT_EQ(others(tree.dir.path, {"NETMAIL/3.MSG"}, pellucidTemporary), before);
      bool isWhole = published && readMessage(tree.netmail() / "3.MSG") == whole;
      std::string outcome = !published ? "no message" : isWhole ? "whole message" : "torn message";
      outcome += left.empty() ? "" : "+leftover";
      ++outcomes.counts[outcome];

      // The next run removes the leftover and writes its message whole.
      ASSERT_EQ(run(PELLUCID_EXE, {"PELLUCID.CFG"}, tree.launch()), 0);
      EXPECT_EQ(readMessage(tree.netmail() / (published ? "5.MSG" : "3.MSG")), whole);
      EXPECT_TRUE(namesLike(tree.netmail(), pellucidTemporary).empty());
    }
    total += outcomes.points;
    std::cout << "measured: pellucid killed at " << call << " N=1.." << outcomes.points << ": "
              << outcomes.text() << "\n";
  }
  EXPECT_GT(total, 20);
}

// The user interrupt (SIGINT) at the Nth call ends the run with 255; the
// handler puts in place what the run keeps (the display file from its
// creation on, the message once its header is whole) and removes the
// temporary file otherwise: none stays.
TEST(InterruptedAtEveryCall, BothPrograms) {
  SKIP_UNDER_WINE(bbstest::wineCannot::strace);
  std::string strace = findProgram("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  std::string display, message;
  {
    NodesTree tree({30}, 12);
    ASSERT_EQ(run(QUORVEL_EXE, {tree.control(1)}, tree.launch()), 0);
    display = readFile(tree.display());
    NetmailTree mail;
    ASSERT_EQ(run(PELLUCID_EXE, {"PELLUCID.CFG"}, mail.launch()), 0);
    message = readMessage(mail.netmail() / "3.MSG");
  }
  for (std::string call : {"write", "openat", "close"}) {
    Outcomes q, p;
    for (int n = 1; n < 400; ++n) {
      SCOPED_TRACE("quorvel " + call + " " + std::to_string(n));
      NodesTree tree({30}, 12);
      int code = run(strace, underStrace(call, n, QUORVEL_EXE, {tree.control(1)}, "INT"),
                     traced(tree.launch()));
      if (code == 0) break;
      // 255, or ended by the signal itself before the program set its
      // handler (the loader's calls).
      ASSERT_TRUE(code == 255 || code == 128 + SIGINT) << code;
      ++q.points;
      std::string now = readFile(tree.display());
      bool old = now == "OLD DISPLAY FILE\r\n";
      EXPECT_TRUE(old || now == display.substr(0, now.size()));
      EXPECT_TRUE(namesLike(tree.displayDirectory(), quorvelTemporary).empty());
      ++q.counts[old ? "old" : now == display ? "new" : "own incomplete"];
    }
    for (int n = 1; n < 400; ++n) {
      SCOPED_TRACE("pellucid " + call + " " + std::to_string(n));
      NetmailTree mail;
      int code = run(strace, underStrace(call, n, PELLUCID_EXE, {"PELLUCID.CFG"}, "INT"),
                     traced(mail.launch()));
      if (code == 0) break;
      ASSERT_TRUE(code == 255 || code == 128 + SIGINT) << code;
      ++p.points;
      bool published = fs::exists(mail.netmail() / "3.MSG");
      std::string now = published ? readMessage(mail.netmail() / "3.MSG") : "";
      if (published) {
        EXPECT_GE(now.size(), 190u);
        EXPECT_EQ(now, message.substr(0, now.size()));
      }
      EXPECT_TRUE(namesLike(mail.netmail(), pellucidTemporary).empty());
      ++p.counts[!published ? "no message" : now == message ? "whole message" : "header and part"];
    }
    std::cout << "measured: interrupted at " << call << ": quorvel N=1.." << q.points << ": "
              << q.text() << "; pellucid N=1.." << p.points << ": " << p.text() << "\n";
    // The interrupt still ends the run once the output is staged: the
    // holding back around a stage's change of state lets it through after.
    EXPECT_GT(q.counts["own incomplete"] + q.counts["new"], 0) << call;
    EXPECT_GT(p.counts["header and part"] + p.counts["whole message"], 0) << call;
  }
}

}  // namespace
}  // namespace publication
#endif  // _WIN32

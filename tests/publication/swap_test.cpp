// A user who may write the netmail or the display directory swaps the
// programs' temporary file for a symbolic link to a file elsewhere, at one
// step of the run after another (or at every step): a racer watches the
// directory with inotify and renames a link over the temporary's name as
// soon as the program has touched it for the k-th time. The file outside
// must never be written, and no run may publish the link (or anything but
// its own whole file) and end with 0.
#ifndef _WIN32
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <atomic>
#include <iostream>
#include <map>
#include <thread>

#include "publication.h"

namespace publication {
namespace {

// Swaps the temporaries of one directory: at the k-th event on one of them
// (created, opened, written, closed), or, with k = 0, at every such event.
struct Racer {
  path dir;
  std::regex temporary;
  path outside;
  int at;
  int inotify = -1;
  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread thread;

  Racer(path directory, const char* pattern, path target, int k)
      : dir(std::move(directory)), temporary(pattern), outside(std::move(target)), at(k) {
    inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(inotify, dir.c_str(),
                      IN_CREATE | IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    thread = std::thread([this] { watch(); });
  }

  ~Racer() {
    stop = true;
    thread.join();
    close(inotify);
  }

  bool ready() const { return inotify >= 0; }

  void swap(const std::string& name) {
    path link = dir / "racer.lnk";
    if (symlink(outside.c_str(), link.c_str()) != 0) return;
    if (rename(link.c_str(), (dir / name).c_str()) == 0) {
      ++swaps;
    } else {
      unlink(link.c_str());
    }
  }

  void watch() {
    int seen = 0;
    alignas(inotify_event) char buffer[8192];
    while (!stop.load()) {
      pollfd p{inotify, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) continue;
      ssize_t n = read(inotify, buffer, sizeof buffer);
      for (ssize_t i = 0; i < n;) {
        auto* e = reinterpret_cast<inotify_event*>(buffer + i);
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->len == 0 || !std::regex_match(e->name, temporary)) continue;
        ++seen;
        if (at == 0 || seen == at) swap(e->name);
      }
    }
  }
};

// A file outside the directory that a swapped name points at.
struct Outside {
  bbstest::TempDir dir;
  path file = dir / "PRECIOUS";
  static constexpr const char* bytes = "not to be written\n";
  Outside() { writeFile(file, bytes); }
  bool untouched() const {
    struct stat s;
    return lstat(file.c_str(), &s) == 0 && S_ISREG(s.st_mode) && readFile(file) == bytes;
  }
};

bool isSymbolicLink(const path& p) {
  struct stat s;
  return lstat(p.c_str(), &s) == 0 && S_ISLNK(s.st_mode);
}

// The outcomes of the rounds, for the measured line.
struct Tally {
  int rounds = 0;
  int swapped = 0;           // rounds in which the racer swapped a name
  int outsideWritten = 0;    // the file outside was changed
  int linkPublished = 0;     // the published name is the racer's link
  int whole = 0;             // exit 0 with the run's own whole file
  std::map<int, int> exits;  // the other exit codes
  std::string line(const char* what) const {
    std::string text = std::string("measured: ") + what + ": " + std::to_string(rounds) +
                       " rounds, " + std::to_string(swapped) + " with a swapped name; outside " +
                       "file written in " + std::to_string(outsideWritten) +
                       ", link published in " + std::to_string(linkPublished) + ", " +
                       std::to_string(whole) + " whole with exit 0";
    for (auto [code, count] : exits) {
      text += ", exit " + std::to_string(code) + " in " + std::to_string(count);
    }
    return text;
  }
};

constexpr int steps = 10;  // k = 1 .. steps, and 0 (every event)

TEST(SwappedTemporary, PellucidWritesAndPublishesOnlyItsOwnFile) {
  SKIP_UNDER_WINE(bbstest::wineCannot::posixRacer);
  std::string message;
  {
    NetmailTree tree;
    ASSERT_EQ(run(PELLUCID_EXE, {"PELLUCID.CFG"}, tree.launch()), 0);
    message = readMessage(tree.netmail() / "3.MSG");
  }
  Tally tally;
  for (int round = 0; round < 220; ++round) {
    int k = round % (steps + 1);
    SCOPED_TRACE("round " + std::to_string(round) + ", swapped at event " + std::to_string(k));
    NetmailTree tree;
    Outside outside;
    int code = -1;
    int swaps = 0;
    {
      Racer racer(tree.netmail(), pellucidTemporary, outside.file, k);
      ASSERT_TRUE(racer.ready());
      code = run(PELLUCID_EXE, {"PELLUCID.CFG"}, tree.launch());
      swaps = racer.swaps;
    }
    ++tally.rounds;
    tally.swapped += swaps > 0;
    bool written = !outside.untouched();
    tally.outsideWritten += written;
    EXPECT_FALSE(written) << "the file outside the netmail directory was written";
    // Every message name is a file of its own; the earlier ones as they were.
    bool linked = false;
    std::vector<std::string> published;
    for (const std::string& name : namesLike(tree.netmail(), "[0-9]+\\.MSG")) {
      if (isSymbolicLink(tree.netmail() / name)) linked = true;
      if (name != "1.MSG" && name != "2.MSG" && name != "4.MSG") published.push_back(name);
    }
    tally.linkPublished += linked;
    EXPECT_FALSE(linked) << "a message name is the racer's link";
    for (const char* name : {"1.MSG", "2.MSG", "4.MSG"}) {
      EXPECT_EQ(readFile(tree.netmail() / name), std::string("earlier message ") + name);
    }
    if (code == 0) {
      ASSERT_EQ(published.size(), 1u);
      bool whole = readMessage(tree.netmail() / published[0]) == message;
      EXPECT_TRUE(whole) << published[0];
      tally.whole += whole && !linked;
    } else {
      // Only a racer that swaps every new temporary makes the run give up.
      EXPECT_EQ(k, 0) << "exit " << code;
      ++tally.exits[code];
    }
  }
  std::cout << tally.line("pellucid, temporary swapped for a link") << "\n";
}

TEST(SwappedTemporary, QuorvelWritesAndPublishesOnlyItsOwnFile) {
  SKIP_UNDER_WINE(bbstest::wineCannot::posixRacer);
  std::string display;
  {
    NodesTree tree({30}, 40);
    ASSERT_EQ(run(QUORVEL_EXE, {tree.control(1)}, tree.launch()), 0);
    display = readFile(tree.display());
  }
  Tally tally;
  for (int round = 0; round < 110; ++round) {
    int k = round % (steps + 1);
    SCOPED_TRACE("round " + std::to_string(round) + ", swapped at event " + std::to_string(k));
    NodesTree tree({30}, 40);
    Outside outside;
    int code = -1;
    int swaps = 0;
    {
      Racer racer(tree.displayDirectory(), quorvelTemporary, outside.file, k);
      ASSERT_TRUE(racer.ready());
      code = run(QUORVEL_EXE, {tree.control(1)}, tree.launch());
      swaps = racer.swaps;
    }
    ++tally.rounds;
    tally.swapped += swaps > 0;
    bool written = !outside.untouched();
    tally.outsideWritten += written;
    EXPECT_FALSE(written) << "the file outside the display directory was written";
    bool linked = isSymbolicLink(tree.display());
    tally.linkPublished += linked;
    if (code == 0) {
      EXPECT_FALSE(linked) << "the display file is the racer's link";
      bool whole = !linked && readFile(tree.display()) == display;
      EXPECT_TRUE(whole);
      tally.whole += whole;
    } else {
      EXPECT_EQ(k, 0) << "exit " << code;
      ++tally.exits[code];
    }
  }
  std::cout << tally.line("quorvel, temporary swapped for a link") << "\n";
}

}  // namespace
}  // namespace publication
#endif  // _WIN32

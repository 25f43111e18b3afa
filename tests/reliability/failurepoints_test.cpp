// Every failure point: each program runs on its sample once per host I/O
// call it makes on the sample's files, the Nth call failing (an open with
// EMFILE, a read or close with EIO, a write with ENOSPC), for N = 1, 2, ...
// until the run no longer reaches N. Every run must end without hanging,
// with the report for that failure and its exit code (or the drop-file
// message, where its probe meets the failure), and must leave alone every
// file it should not touch.
//
// The outcomes must be the expected failure points, row for row: the tables
// in docs/reliability.md. A call that disappears (a close no longer made)
// or appears (a handle opened twice) shows there. With RELIABILITY_TABLE_DIR
// set, the outcomes are also written there as Markdown tables, quorvel.md
// and pellucid.md, to put into the document when the calls change on
// purpose.

// The fault library and the limits are POSIX only.
#ifndef _WIN32
#include <fstream>
#include <regex>
#include <sstream>

#include "sample.h"

namespace reliability {
namespace {

struct Call {
  std::string name;  // open, read, write, close
  std::string file;  // relative to the sample's directory
  bool failed = false;
};

// A temporary file's name differs from run to run: its digits become "*".
std::string stableName(const std::string& file) {
  static const std::regex digits("-[0-9a-f]{16}\\.tmp$");
  return std::regex_replace(file, digits, "-*.tmp");
}

std::vector<Call> readCalls(const path& log, const path& root) {
  std::vector<Call> calls;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long n = 0;
    Call c;
    std::string file, mark;
    fields >> n >> c.name >> file >> mark;
    c.file = stableName(bbstest::fs::relative(file, root).generic_string());
    c.failed = mark == "FAILED";
    calls.push_back(c);
  }
  return calls;
}

// The error each failed call stands for, and its number in the report.
int codeOf(const std::string& call) {
  if (call == "open") return 4;     // EMFILE: too many open files
  if (call == "write") return 101;  // ENOSPC: disk full
  if (call == "unlink") return 5;   // EACCES: access denied
  return 162;                       // EIO: general failure
}

const char* errnoOf(const std::string& call) {
  if (call == "open") return "EMFILE";
  if (call == "write") return "ENOSPC";
  if (call == "unlink") return "EACCES";
  return "EIO";
}

struct Point {
  std::size_t n;
  Call call;
  int exitCode;
  std::string outcome;
};

std::vector<std::string> tableRows(const std::vector<Point>& points) {
  std::vector<std::string> rows;
  for (const Point& p : points) {
    rows.push_back("| " + std::to_string(p.n) + " | " + p.call.name + " | " + p.call.file + " | " +
                   errnoOf(p.call.name) + " | " + std::to_string(p.exitCode) + " | " + p.outcome +
                   " |");
  }
  return rows;
}

// The rows of the table that follows the line "<!-- failure points: NAME -->"
// in docs/reliability.md, without its two heading lines.
std::vector<std::string> expectedRows(const char* program) {
  std::ifstream in(path(PROJECT_SOURCE_DIR) / "docs" / "reliability.md");
  std::string marker = std::string("<!-- failure points: ") + program + " -->";
  std::string line;
  while (std::getline(in, line) && line != marker) {
  }
  std::vector<std::string> rows;
  int headings = 2;
  while (std::getline(in, line) && (line.empty() || line[0] == '|')) {
    if (line.empty()) {
      if (!rows.empty() || headings == 0) break;
      continue;
    }
    if (headings > 0) {
      --headings;
      continue;
    }
    rows.push_back(line);
  }
  return rows;
}

void compareWithExpected(const char* program, const std::vector<Point>& points) {
  std::vector<std::string> rows = tableRows(points);
  if (const char* dir = std::getenv("RELIABILITY_TABLE_DIR")) {
    std::ofstream out(path(dir) / (std::string(program) + ".md"));
    out << "| N | call | file | error | exit | outcome |\n|---|---|---|---|---|---|\n";
    for (const std::string& row : rows) out << row << "\n";
  }
  std::vector<std::string> expected = expectedRows(program);
  ASSERT_FALSE(expected.empty()) << "no table of " << program << " in docs/reliability.md";
  for (std::size_t i = 0; i < rows.size() || i < expected.size(); ++i) {
    EXPECT_EQ(i < rows.size() ? rows[i] : "(no row)",
              i < expected.size() ? expected[i] : "(no row)")
        << "failure point " << i + 1;
  }
}

// The index (from 1) of the nth call (from 1) of this kind on this file, 0
// if there is none.
std::size_t nthCall(const std::vector<Call>& calls, const std::string& name,
                    const std::string& file, int nth) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == name && calls[i].file == file && --nth == 0) return i + 1;
  }
  return 0;
}

template <typename Tree, typename RunFn>
std::vector<Call> countCalls(const Tree& tree, RunFn run, const path& log) {
  bbstest::RunResult r = run(
      tree, Launch{.fault = {"FAULT_DIR=" + tree.dir.path.string(), "FAULT_LOG=" + log.string()}});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return readCalls(log, tree.dir.path);
}

TEST(FailurePoints, Quorvel) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  bbstest::TempDir logs;
  std::vector<Call> calls;
  {
    QuorvelTree tree;
    calls = countCalls(
        tree, [](auto& t, const Launch& l) { return runQuorvel(t, l); }, logs / "count.log");
    EXPECT_BYTES(QuorvelTree::expectedDisplay(), bbstest::readFile(tree.display()));
  }
  ASSERT_GT(calls.size(), 30u);
  // The temporary file is made (and held), then opened as the display file;
  // from then on a run that fails puts what it wrote in place.
  std::size_t create = nthCall(calls, "open", "BBS/DISPLAY/quorvel-*.tmp", 2);
  ASSERT_NE(create, 0u);

  std::vector<Point> points;
  for (std::size_t n = 1;; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    QuorvelTree tree;
    Snapshot before = bbstest::snapshot(tree.dir.path);
    path log = logs / ("run" + std::to_string(n) + ".log");
    bbstest::RunResult r =
        runQuorvel(tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(),
                                    "FAULT_AT=" + std::to_string(n), "FAULT_LOG=" + log.string()}});
    ASSERT_EQ(r.signal, 0) << "ended by a signal (14: it hung)";
    std::vector<Call> made = readCalls(log, tree.dir.path);
    if (n > made.size()) {
      EXPECT_EQ(n, calls.size() + 1) << "the runs without a failure make the same calls";
      EXPECT_EQ(r.exitCode, 0);
      break;
    }
    const Call& failed = made[n - 1];
    ASSERT_TRUE(failed.failed);
    EXPECT_EQ(failed.name, calls[n - 1].name);
    EXPECT_EQ(failed.file, calls[n - 1].file);

    std::set<std::string> changed = changedFiles(before, bbstest::snapshot(tree.dir.path));
    bool displayChanged = changed.erase("BBS/DISPLAY/DIRSALL.BBS") != 0;
    EXPECT_EQ(joined(changed), "(none)");
    if (n <= create) {
      EXPECT_FALSE(displayChanged) << "the display file before it is created";
    }

    if (displayChanged) {
      std::string display = bbstest::readFile(tree.display());
      EXPECT_EQ(display, QuorvelTree::expectedDisplay().substr(0, display.size()))
          << "the display file is the beginning of this run's own";
    }

    std::string outcome;
    int code = reportedError(r.output);
    bool probe = failed.name == "open" || failed.name == "close";
    if (code >= 0) {
      EXPECT_EQ(r.exitCode, code);
      EXPECT_EQ(code, codeOf(failed.name)) << r.output;
      char text[32];
      std::snprintf(text, sizeof text, "Runtime error %03d", code);
      outcome = text;
    } else if (r.exitCode == 9) {
      // The probe of the drop file: any failure means "not found".
      EXPECT_TRUE(probe && failed.file == "BBS/VARNIK.SYS") << failed.file;
      EXPECT_NE(r.output.find("ERROR:  VARNIK.SYS was not found.\r\n"), std::string::npos);
      outcome = "drop-file message";
    } else {
      // A failure that the run did not report: counted as success.
      ADD_FAILURE() << "N = " << n << " (" << failed.name << " " << failed.file << ") ended with "
                    << r.exitCode << " and no report:\n"
                    << r.output;
      outcome = "exit " + std::to_string(r.exitCode) + " without a report";
    }
    if (n <= create) {
      outcome += "; display file untouched";
    } else if (r.exitCode != 0) {
      bool whole = bbstest::readFile(tree.display()) == QuorvelTree::expectedDisplay();
      outcome += whole ? "; display file complete" : "; display file incomplete";
    }
    points.push_back({n, failed, r.exitCode, outcome});
  }
  compareWithExpected("quorvel", points);
}

TEST(FailurePoints, Pellucid) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  bbstest::TempDir logs;
  std::vector<Call> calls;
  std::string message;
  {
    PellucidTree tree;
    calls = countCalls(
        tree, [](auto& t, const Launch& l) { return runPellucid(t, l); }, logs / "count.log");
    message = bbstest::readFile(tree.netmail() / "3.MSG");
    EXPECT_EQ(message.substr(190), PellucidTree::expectedText());
  }
  ASSERT_GT(calls.size(), 8u);
  // The message is published, with what was written, once its header is
  // whole: from the first write of the temporary file on.
  std::size_t header = nthCall(calls, "write", "NETMAIL/pellucid-*.tmp", 1);
  ASSERT_NE(header, 0u);

  std::vector<Point> points;
  for (std::size_t n = 1;; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    PellucidTree tree;
    Snapshot before = bbstest::snapshot(tree.dir.path);
    path log = logs / ("run" + std::to_string(n) + ".log");
    bbstest::RunResult r = runPellucid(
        tree, {.fault = {"FAULT_DIR=" + tree.dir.path.string(), "FAULT_AT=" + std::to_string(n),
                         "FAULT_LOG=" + log.string()}});
    ASSERT_EQ(r.signal, 0) << "ended by a signal (14: it hung)";
    std::vector<Call> made = readCalls(log, tree.dir.path);
    if (n > made.size()) {
      EXPECT_EQ(n, calls.size() + 1) << "the runs without a failure make the same calls";
      EXPECT_EQ(r.exitCode, 0);
      break;
    }
    const Call& failed = made[n - 1];
    ASSERT_TRUE(failed.failed);
    EXPECT_EQ(failed.name, calls[n - 1].name);
    EXPECT_EQ(failed.file, calls[n - 1].file);

    // Every failure ends the run with its report; the earlier messages, the
    // configuration and the log stay as they were.
    int code = reportedError(r.output);
    EXPECT_EQ(code, codeOf(failed.name)) << r.output;
    EXPECT_EQ(r.exitCode, code);
    std::set<std::string> changed = changedFiles(before, bbstest::snapshot(tree.dir.path));
    bool created = changed.erase("NETMAIL/3.MSG") != 0;
    EXPECT_EQ(joined(changed), "(none)");
    EXPECT_EQ(created, n > header) << "the message exists once its header is whole";
    std::string outcome;
    char text[32];
    std::snprintf(text, sizeof text, "Runtime error %03d", code);
    outcome = text;
    if (created) {
      std::string partial = bbstest::readFile(tree.netmail() / "3.MSG");
      // The date field holds the time of each run: the rest is compared.
      std::string expected = message.substr(0, partial.size());
      if (partial.size() >= 164) expected.replace(144, 20, partial, 144, 20);
      EXPECT_EQ(partial, expected) << "what reached it is right";
      EXPECT_GE(partial.size(), 190u) << "no message shorter than its header";
      outcome += "; 3.MSG left with " + std::to_string(partial.size()) + " of " +
                 std::to_string(message.size()) + " bytes";
    } else {
      outcome += "; no message";
    }
    points.push_back({n, failed, r.exitCode, outcome});
  }
  compareWithExpected("pellucid", points);
}

// The fewest descriptors with which each sample still runs through: a
// handle that is kept open too long (a leak) raises it. At one fewer, the
// run ends with 4. The three standard streams count.
template <typename Tree, typename RunFn>
int fewestDescriptors(RunFn run) {
  bbstest::RunResult fewer;
  for (int nofile = 4; nofile < 32; ++nofile) {
    Tree tree;
    bbstest::RunResult r = run(tree, Launch{.nofile = nofile});
    if (r.exitCode == 0) {
      EXPECT_EQ(reportedError(fewer.output), 4) << "with one fewer:\n" << fewer.output;
      return nofile;
    }
    fewer = r;
  }
  return -1;
}

TEST(FailurePoints, FewestDescriptors) {
  SKIP_UNDER_WINE(bbstest::wineCannot::descriptorLimit);
  // quorvel: the control file, then at most the area file, the display
  // file, its temporary's hold and an area's list at once.
  EXPECT_EQ(
      fewestDescriptors<QuorvelTree>([](auto& t, const Launch& l) { return runQuorvel(t, l); }), 8);
  // pellucid: the log, the temporary's hold and the message, or the
  // netmail directory's lock, or the directory while it is flushed.
  EXPECT_EQ(
      fewestDescriptors<PellucidTree>([](auto& t, const Launch& l) { return runPellucid(t, l); }),
      6);
}

}  // namespace
}  // namespace reliability

#endif  // _WIN32

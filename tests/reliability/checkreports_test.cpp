// The check's stops tell the run's own report. On the sample trees, every
// open, read or close of one file that a real run makes fails, in the run
// and in its check: where the run ends with a run-time error report, the
// check's line for the step names that same report ("a real run ends here
// with Runtime error 162 at 0015:0115."), and both end with the same exit
// code. The directory where the run creates its file is left out, and the
// file with it: the check creates nothing, and publishes nothing.
#ifndef _WIN32
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "sample.h"

namespace reliability {
namespace {

// The calls of a run on its tree, from the fault library's log: the kind
// and the file, relative to the tree.
std::set<std::pair<std::string, std::string>> callsMade(const path& log, const path& root) {
  std::set<std::pair<std::string, std::string>> calls;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long n = 0;
    std::string call, file;
    fields >> n >> call >> file;
    calls.insert({call, bbstest::fs::relative(file, root).generic_string()});
  }
  return calls;
}

// The run-time error report at the end of a run's output, without its line
// end; "" when there is none.
std::string reportOf(const std::string& output) {
  std::size_t at = output.rfind("Runtime error ");
  if (at == std::string::npos) return "";
  return output.substr(at, output.find('\r', at) - at);
}

template <typename Tree>
void expectTheRunsReports(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& createdIn) {
  std::vector<std::string> check = arguments;
  check.insert(check.begin(), "--check");
  bbstest::TempDir logs;
  std::set<std::pair<std::string, std::string>> calls;
  {
    Tree tree;
    bbstest::RunResult r = run(program, arguments, tree.options(),
                               {.fault = {"FAULT_DIR=" + tree.dir.path.string(),
                                          "FAULT_LOG=" + (logs / "run.log").string()}});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    calls = callsMade(logs / "run.log", tree.dir.path);
  }
  int reports = 0;
  for (const auto& made : calls) {
    // Plain references: clang before 16 cannot capture a structured binding.
    const std::string& call = made.first;
    const std::string& file = made.second;
    if (call != "open" && call != "read" && call != "close") continue;
    if (file.rfind(createdIn, 0) == 0) continue;
    SCOPED_TRACE(call + " " + file + " fails");
    Tree ran, checked;
    auto failing = [&](const Tree& tree) {
      return Launch{.fault = {"FAULT_DIR=" + tree.dir.path.string(),
                              "FAULT_PATH=" + (tree.dir / file).string(), "FAULT_CALL=" + call}};
    };
    bbstest::RunResult r = run(program, arguments, ran.options(), failing(ran));
    bbstest::RunResult c = run(program, check, checked.options(), failing(checked));
    EXPECT_EQ(c.exitCode, r.exitCode) << c.output;
    std::string report = reportOf(r.output);
    if (report.empty()) continue;
    ++reports;
    EXPECT_NE(c.output.find("; a real run ends here with " + report + "\r\n"), std::string::npos)
        << "the run's report: " << report << "\n"
        << c.output;
  }
  EXPECT_GE(reports, 5);
}

TEST(CheckReports, Quorvel) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  expectTheRunsReports<QuorvelTree>(QUORVEL_EXE, {"QUORVEL.CTL"}, "BBS/DISPLAY");
}

TEST(CheckReports, Pellucid) {
  SKIP_UNDER_WINE(bbstest::wineCannot::faultLibrary);
  expectTheRunsReports<PellucidTree>(PELLUCID_EXE, {"PELLUCID.CFG"}, "NETMAIL");
}

}  // namespace
}  // namespace reliability
#endif

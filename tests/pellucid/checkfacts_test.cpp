// pellucid --check on set-ups that the standard ones do not show: an
// address without a zone, and a message name that would be cut, which the
// check stops at with the run's own exit code.
#include <string>

#include "pellucidtest.h"

namespace pellucidtest {
namespace {

TEST(CheckFacts, AddressWithoutZone) {
  NoticeTree tree(config("0:250/10 256\r\n"));
  RunResult result = tree.run({}, {"--check", "NOTICE.CFG"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("\r\n  address: zone 0, net 250, node 10 (no zone given: the mail "
                               "processor takes its own)\r\n"),
            std::string::npos)
      << result.output;
}

// "\1.MSG" after a directory of 73 characters is 79 of them; one more would
// be cut: the check and the run both stop with 201, and nothing is written.
TEST(CheckFacts, MessageNameAtTheLimit) {
  struct Case {
    std::size_t length;
    int exitCode;
  };
  for (const Case& c : {Case{73, 0}, Case{74, 201}}) {
    SCOPED_TRACE(c.length);
    const std::string dir = "D" + std::string(c.length - 1, 'd');
    NoticeTree tree(config("2:250/10 256\r\n", "Sysop", dir));
    fs::create_directory(tree.dir / dir);
    auto before = messages(tree.dir.path);
    RunResult check = tree.run({}, {"--check", "NOTICE.CFG"});
    EXPECT_EQ(check.exitCode, c.exitCode) << check.output;
    EXPECT_EQ(
        check.output.find("\r\n! message 1: \"" + dir +
                          "\\1.MSG\": the name is longer than 79 characters") != std::string::npos,
        c.exitCode != 0)
        << check.output;
    EXPECT_EQ(messages(tree.dir.path), before);
    EXPECT_EQ(tree.run().exitCode, c.exitCode);
  }
}

}  // namespace
}  // namespace pellucidtest

// A fax log on standard input is read 128 characters at a time: a line
// that runs across the end of such a piece, a line end, a character 26 or
// a lone CR on either side of it, give the lines that the same log gives
// from a file.
#include <string>
#include <vector>

#include "pellucidtest.h"

namespace pellucidtest {
namespace {

struct PieceCase {
  std::string name;
  std::string log;
  std::string line1, line2, line3;
};

std::vector<PieceCase> pieceCases() {
  std::vector<PieceCase> cases;
  for (std::size_t n : {127u, 128u, 129u, 130u, 255u, 256u, 257u}) {
    const std::string x(n, 'x');
    const std::string kept = x.substr(0, 255);
    cases.push_back(
        {"first line of " + std::to_string(n), x + "\r\n2 pages\r\nOK\r\n", kept, "2 pages", "OK"});
    cases.push_back({"second line ends at " + std::to_string(n),
                     "Fax\r\n" + std::string(n - 5, 'y') + "\r\nOK\r\n", "Fax",
                     std::string(n - 5, 'y').substr(0, 255), "OK"});
  }
  const std::string x128(128, 'x');
  cases.push_back({"26 at 128", x128 + "\x1A" + "after\r\nmore\r\n", x128, "", ""});
  cases.push_back({"lone CR at 128", x128 + "\rsecond\r\nthird\r\n", x128, "second", "third"});
  cases.push_back({"CR at 127, LF at 128", std::string(127, 'x') + "\r\nsecond\r\nthird\r\n",
                   std::string(127, 'x'), "second", "third"});
  cases.push_back(
      {"last line across 256",
       "Fax\r\n2 pages\r\n" + std::string(240, 'z') + "\r\n" + std::string(40, 'l') + "\r\n", "Fax",
       "2 pages", std::string(40, 'l')});
  return cases;
}

TEST(LogInput, LinesAcrossThePiecesOfStandardInput) {
  for (const PieceCase& c : pieceCases()) {
    SCOPED_TRACE(c.name);
    NoticeTree tree(config("2:250/10 256\r\n", "Sysop", "NET", ""));
    RunOptions options;
    options.standardInput = c.log;
    RunResult r = tree.run(options);
    EXPECT_EQ(r.exitCode, 0) << r.output << r.errors;
    EXPECT_BYTES(standardMessage(c.line1, c.line2, c.line3), readMessage(tree.net / "1.MSG"));
    // The same log from a file.
    NoticeTree fromFile(config(), c.log);
    EXPECT_EQ(fromFile.run().exitCode, 0);
    EXPECT_BYTES(readMessage(fromFile.net / "1.MSG"), readMessage(tree.net / "1.MSG"));
  }
}

}  // namespace
}  // namespace pellucidtest

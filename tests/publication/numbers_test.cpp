// One number, one message: pellucid runs started together on one netmail
// directory, half of them writing lower-case names (DOS_NAME_CASE=lower, as
// another setting or a mail processor that writes "N.msg" would), round
// after round. No two messages may have one number in any case.
#ifndef _WIN32
#include <iostream>
#include <map>

#include "publication.h"

namespace publication {
namespace {

// The message number of a name "N.MSG" in any case, 0 for other names.
int numberOf(const std::string& name) {
  std::smatch m;
  static const std::regex message("([1-9][0-9]*)\\.[Mm][Ss][Gg]");
  return std::regex_match(name, m, message) ? std::stoi(m[1]) : 0;
}

TEST(MixedCaseRuns, TakeDistinctNumbers) {
  constexpr int rounds = 40;
  constexpr int runs = 12;
  int twice = 0, failed = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    NetmailTree tree;
    std::vector<Started> started;
    for (int i = 0; i < runs; ++i) {
      Launch launch = tree.launch();
      launch.extraEnvironment.push_back(i % 2 == 0 ? "DOS_NAME_CASE=lower" : "DOS_NAME_CASE=asis");
      started.push_back(start(PELLUCID_EXE, {"PELLUCID.CFG"}, launch));
    }
    for (Started s : started) {
      int code = wait(s);
      failed += code != 0;
      EXPECT_EQ(code, 0);
    }
    std::map<int, int> names;  // number: names of it
    for (const auto& entry : fs::directory_iterator(tree.netmail())) {
      std::string name = entry.path().filename().string();
      if (int n = numberOf(name); n != 0) {
        ++names[n];
        if (n != 1 && n != 2 && n != 4) {
          EXPECT_EQ(readFile(entry.path()).substr(190), NetmailTree::text()) << name;
        }
      }
    }
    for (auto [number, count] : names) {
      EXPECT_EQ(count, 1) << "number " << number;
      twice += count > 1;
    }
    EXPECT_EQ(names.size(), 3u + runs);
    EXPECT_TRUE(namesLike(tree.netmail(), pellucidTemporary).empty());
  }
  std::cout << "measured: " << rounds << " rounds of " << runs
            << " pellucid runs at once, half with lower-case names: " << twice
            << " numbers with two messages, " << failed << " runs not ending with 0\n";
}

}  // namespace
}  // namespace publication
#endif  // _WIN32

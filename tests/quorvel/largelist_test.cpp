// A file list on a large disk: a list of 5 GiB, more than 32 bits can
// count, whose entries come first and whose end mark (character 26) comes
// before the rest. The list is a sparse file, so it takes no room.
#include <cstdint>
#include <string>

#include "bbstree.h"

namespace quorveltest {
namespace {

TEST(LargeList, ListOfFiveGibibytesIsCountedToItsEndMark) {
  Bbs bbs;
  bbs.setAreas({{0, 0, "DVD archive", "C:\\BBS\\LISTS\\DVD.LST"}});
  bbstest::fs::create_directories(bbs.dir / "BBS" / "LISTS");
  std::string entries = listEntry("DISC1.ISO", 734003200) + listEntry("DISC2.ISO", 10485600);
  std::string why = bbstest::makeSparseFile(bbs.dir / "BBS" / "LISTS" / "DVD.LST",
                                            std::uint64_t{5} << 30, {{0, entries + "\x1A"}});
  if (!why.empty()) GTEST_SKIP() << why;

  bbstest::RunResult result = bbs.run();
  EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
  EXPECT_EQ(result.errors, "");
  // 744,488,800 bytes: 710.0 megabytes of 1048560 bytes.
  EXPECT_BYTES(header + row(1, "DVD archive", "   2", "710.0") + footer("   2", "710.0"),
               bbs.display());
}

}  // namespace
}  // namespace quorveltest

// BBS files that are the null device (a node made for the test): a record
// file on it holds no record, so the conference and area files count 0 and
// the report has no rows, while a file that must give a record fails its
// read (100).
#include <string>

#include "bbstree.h"

namespace quorveltest {
namespace {

struct DeviceCase {
  const char* file;  // under the home directory, made the null device
  int exitCode;
};

TEST(DeviceFiles, NullDeviceAsARecordFile) {
  SKIP_UNDER_WINE(bbstest::wineCannot::posixDevice);
  const DeviceCase cases[] = {
      {"MWORK/FAREA.DAT", 0},
      {"MWORK/MCONF.DAT", 0},
      {"MWORK/USERS.SUP", 100},  // the conference words are read
      {"SYSDAT2.DAT", 100},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.file);
    Bbs bbs;
    bbstest::fs::remove(bbs.home() / c.file);
    std::string why = bbstest::makeDeviceNode(bbs.home() / c.file, "null");
    if (!why.empty()) GTEST_SKIP() << why;
    bbstest::RunResult r = bbs.run();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output << r.errors;
    if (c.exitCode == 0) {
      EXPECT_EQ(r.output, bannerText);
      EXPECT_BYTES(header + footer("   0", "  0.0"), bbs.display());
    } else {
      EXPECT_EQ(r.output.substr(0, bannerText.size() + 18), bannerText + "Runtime error 100 ");
      EXPECT_FALSE(bbstest::fs::exists(bbs.displayFile()));
    }
    bbstest::RunResult check = bbs.run({"--check", "QUORVEL.CTL"});
    EXPECT_EQ(check.exitCode, c.exitCode) << check.output;
  }
}

}  // namespace
}  // namespace quorveltest

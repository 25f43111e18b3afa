// The sending address at run time (PELLUCID_OWN_ADDRESS) and the date of
// the run, seen in the messages written.
#include <ctime>
#include <string>
#include <tuple>

#include "pellucidtest.h"

namespace {

using namespace pellucidtest;

struct AddressCase {
  const char* name;
  std::string setting;      // empty: unset
  std::string addressLine;  // the configuration's zone:net/node and attribute
  // Expected header words: the test looks for the node at offset 168 and the net at offset 172 of
  // the message.
  std::uint16_t origNet, origNode;
  std::string intl;  // the INTL line expected before the text, or empty
  // The whole of standard error, compared exactly, so an empty string demands that the run prints
  // no warning.
  std::string warning;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing case by its name instead
// of dumping its bytes.
void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << c.name;
}

// Zone 0 stands for a build without a zone, so the prefix is dropped: net 5, node 7 give "5/7",
// with zone 2 "2:5/7". It must stay above addressCases, which uses it while the file's globals are
// initialized in order of definition.
const std::string buildDefault = (ownZone == 0 ? "" : std::to_string(ownZone) + ":") +
                                 std::to_string(ownNet) + "/" + std::to_string(ownNode);

// An INTL line is expected only when both zones are known and differ; it names the destination
// first, then the sender. In the last case the setting is refused for its ".1", so the build's own
// zone decides: 0 or 2 gives no line towards zone 2.
const AddressCase addressCases[] = {
    {"unsetGivesTheBuildDefault", "", "2:250/10 256", ownNet, ownNode, "", ""},
    {"sameZoneHasNoIntlLine", "2:2400/10", "2:250/10 256", 2400, 10, "", ""},
    {"otherZoneGetsAnIntlLine", "2:2400/10", "1:250/10 256", 2400, 10,
     "\x01INTL 1:250/10 2:2400/10\r\n", ""},
    {"noDestinationZoneNoIntlLine", "2:2400/10", ":250/10 256", 2400, 10, "", ""},
    {"badSettingWarnsAndUsesTheBuildDefault", "2:2400/10.1", "2:250/10 256", ownNet, ownNode,
     ownZone != 0 && ownZone != 2 ? "\x01INTL 2:250/10 " + buildDefault + "\r\n" : "",
     "pellucid: warning: PELLUCID_OWN_ADDRESS=2:2400/10.1 is not zone:net/node; using " +
         buildDefault + ", the build default\n"},
};

class SendingAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SendingAddress, OriginAndIntlLine) {
  const AddressCase& c = GetParam();
  NoticeTree tree(config(c.addressLine + "\r\n"));
  RunOptions options;
  if (!c.setting.empty()) options.extraEnvironment = {"PELLUCID_OWN_ADDRESS=" + c.setting};
  RunResult r = tree.run(options);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.errors, c.warning);
  std::string expected = standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK");
  putWord(expected, 168, c.origNode);
  putWord(expected, 172, c.origNet);
  // The text starts after the 190-byte header, so the INTL line goes in there and pushes it back:
  // the 26 bytes of the otherZoneGetsAnIntlLine case move it to offset 216.
  expected.insert(190, c.intl);
  EXPECT_BYTES(expected, readMessage(tree.net / "1.MSG"));
}

// The case names become part of the test names, so they may hold only letters and digits, and each
// must be unique.
INSTANTIATE_TEST_SUITE_P(PellucidAddress, SendingAddress, ::testing::ValuesIn(addressCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageDate, LocalTimeOfTheRun) {
  NoticeTree tree;
  std::time_t before = std::time(nullptr);
  RunResult r = tree.run();
  std::time_t after = std::time(nullptr);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string date = readFile(tree.net / "1.MSG").substr(144, 20);
  bool inWindow = false;
  // The run may stamp any second between the two clock readings, so each one is tried: readings of
  // 100 and 102 accept 100, 101 and 102.
  for (std::time_t t = before; t <= after; ++t) inWindow = inWindow || date == dateAt(t);
  EXPECT_TRUE(inWindow) << hexDiff(dateAt(before), date);
}

}  // namespace

namespace {

using namespace pellucidtest;

// The settings file gives the address too; the environment wins over it.
TEST(SendingAddressSetting, FromTheSettingsFile) {
  NoticeTree tree;
  fs::path settings = tree.dir / "bbs-dos-tools.conf";
  writeFile(settings, "PELLUCID_OWN_ADDRESS=2:2400/10\n");
  RunOptions options;
  options.extraEnvironment = {"BBS_DOS_TOOLS_CONF=" + settings.string()};
  ASSERT_EQ(tree.run(options).exitCode, 0);
  // The settings file stays in the environment list, so the second run sees both addresses and
  // must take 5020/999.
  options.extraEnvironment.push_back("PELLUCID_OWN_ADDRESS=2:5020/999");
  RunResult r = tree.run(options);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.errors, "");
  // Both runs share one tree, so the second message gets the next free number, 2.MSG.
  for (auto [name, net, node] : {std::tuple{"1.MSG", 2400, 10}, std::tuple{"2.MSG", 5020, 999}}) {
    std::string expected = standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK");
    putWord(expected, 168, static_cast<std::uint16_t>(node));
    putWord(expected, 172, static_cast<std::uint16_t>(net));
    EXPECT_BYTES(expected, readMessage(tree.net / name));
  }
}

}  // namespace

namespace {

using namespace pellucidtest;

// An empty setting counts as unset; a single character is a bad one.
TEST(SendingAddressSetting, EmptyIsUnsetOneCharacterIsBad) {
  NoticeTree tree;
  EXPECT_EQ(tree.run({.extraEnvironment = {"PELLUCID_OWN_ADDRESS="}}).errors, "");
  EXPECT_EQ(tree.run({.extraEnvironment = {"PELLUCID_OWN_ADDRESS=2"}}).errors,
            "pellucid: warning: PELLUCID_OWN_ADDRESS=2 is not zone:net/node; using " +
                buildDefault + ", the build default\n");
}

}  // namespace

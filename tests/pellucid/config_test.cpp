// The notice configuration: recipient field, address and attribute, and the
// configuration files that end the run before any message file is touched.
#include <string>

#include "pellucidtest.h"

namespace {

using namespace pellucidtest;

struct AddressCase {
  const char* name;
  std::string lines;  // from line 4 to the end of the file
  Address expected;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << c.name;
}

const AddressCase addressCases[] = {
    {"attributeOnSameLine", "2:250/10 256\r\n", {250, 10, 256}},
    {"attributeOnNextLine", "2:250/10\r\n256\r\n", {250, 10, 256}},
    {"attributeAfterBlankLines", "2:250/10\r\n\r\n  \t 77\r\n", {250, 10, 77}},
    {"pointBecomesAttribute", "2:250/10.3\r\n256\r\n", {250, 10, 3}},
    {"slashRightAfterColon", "2:/10 1\r\n", {0, 10, 1}},
    {"nonDigitRightAfterSlash", "2:250/x 1\r\n", {250, 0, 1}},
    {"netModulo65536", "2:65541/65537 0\r\n", {5, 1, 0}},
    {"digitsRunTogetherAcrossOtherCharacters", "2:2 5x\r\n0/10 0\r\n", {250, 10, 0}},
    {"zoneAndAnythingBeforeColonSkipped", "zone 2\r\n\r\n:250/10 1\r\n", {250, 10, 1}},
    {"addressOnLaterLine", "\r\n\r\n2:250/10 256\r\n", {250, 10, 256}},
    {"attributeMinusOne", "2:250/10 -1\r\n", {250, 10, 65535}},
    {"attributeLow16Bits", "2:250/10 65793\r\n", {250, 10, 257}},
    {"attributeHex", "2:250/10 $1F\r\n", {250, 10, 31}},
    {"attributeNegativeHex", "2:250/10 -$10\r\n", {250, 10, 65520}},
    {"attributeEightHexF", "2:250/10 $FFFFFFFF\r\n", {250, 10, 65535}},
    {"attributePlusSign", "2:250/10 +258\r\n", {250, 10, 258}},
    {"noAttributeAtEnd", "2:250/10", {250, 10, 0}},
    {"noAttributeAfterLineEnd", "2:250/10\r\n", {250, 10, 0}},
    // A character 26 in the address is a character as readChar gives it:
    // it ends the node and is passed, and the attribute follows it.
    {"nodeEndedByEndMark",
     "2:250/10\x1a"
     "99\r\n",
     {250, 10, 99}},
    {"endMarkBeforeColon",
     "\x1a"
     "2:250/10 256\r\n",
     {250, 10, 256}},
    {"endMarkBeforeSlash", "2:250\x1a/10 256\r\n", {250, 10, 256}},
    {"trailingTextAfterAttributeSkipped", "2:250/10 256 more text\r\nnext\r\n", {250, 10, 256}},
    // Values holding byte 26 must neither end the header nor the text.
    {"netOf26", "2:26/10 256\r\n", {26, 10, 256}},
    {"byte26EverywhereInHeader", "2:6656/6682 6682\r\n", {6656, 6682, 6682}},
};

class AddressForms : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressForms, GoIntoHeader) {
  const AddressCase& c = GetParam();
  NoticeTree tree(config(c.lines));
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "");
  EXPECT_BYTES(expectedMessage(field("Sysop", 36), c.expected, "Fax from 555 0100", "2 pages",
                               "14:02 Received OK"),
               readMessage(tree.net / "1.MSG"));
}

INSTANTIATE_TEST_SUITE_P(NoticeConfig, AddressForms, ::testing::ValuesIn(addressCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RecipientCase {
  const char* name;
  std::string line3;
  std::string field;  // the 36 bytes of toUserName
};

void PrintTo(const RecipientCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

const RecipientCase recipientCases[] = {
    {"empty", "", field("", 36)},
    {"keptAsItStands", "  John  de Sysop ", field("  John  de Sysop ", 36)},
    {"thirtyFive", letters.substr(0, 35), letters.substr(0, 35) + '\0'},
    {"thirtySixCutTo35", letters.substr(0, 36), letters.substr(0, 35) + '\0'},
    {"longerThan79", letters + letters, letters.substr(0, 35) + '\0'},
    // The rest of the line is dropped unread: its colon starts no address.
    {"longerThan79HoldingColon", letters + letters.substr(0, 17) + "9:99/99 7",
     letters.substr(0, 35) + '\0'},
    {"zeroByteEndsName", std::string("Ann\0Bee", 7), field("Ann", 36)},
};

class Recipients : public ::testing::TestWithParam<RecipientCase> {};

TEST_P(Recipients, FillTheToField) {
  const RecipientCase& c = GetParam();
  NoticeTree tree(config("2:250/10 256\r\n", c.line3));
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(expectedMessage(c.field, standardAddress, "Fax from 555 0100", "2 pages",
                               "14:02 Received OK"),
               readMessage(tree.net / "1.MSG"));
}

INSTANTIATE_TEST_SUITE_P(NoticeConfig, Recipients, ::testing::ValuesIn(recipientCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadConfigCase {
  const char* name;
  std::string lines;  // from line 4 on
  int code;
  const char* call;  // the failing call, in noticeconfig.cpp
};

void PrintTo(const BadConfigCase& c, std::ostream* os) {
  *os << c.name;
}

// The address must be complete before the end of the text; character 26
// marks that end as the physical end does.
const char* const attribute = "rt::readNumberField(file, \"the message attribute\")";
const char* const addressEnd = "rt::RunErrorOn(rt::err::badNumericFormat, file.name, 0)";

const BadConfigCase badConfigCases[] = {
    {"attributeWithLetter", "2:250/10 12a\r\n", 106, attribute},
    {"attributeLoneSign", "2:250/10 -\r\n", 106, attribute},
    {"attributeOutOfRange", "2:250/10 2147483648\r\n", 106, attribute},
    {"noAddressLines", "", 106, addressEnd},
    {"noColon", "2 250/10 256\r\n", 106, addressEnd},
    {"noSlash", "2:250 10 256\r\n", 106, addressEnd},
    {"colonOnlyAtEnd", "2:", 106, addressEnd},
    // The physical end behind a character 26 still ends an incomplete address.
    {"endMarkThenEndBeforeSlash", "2:250\x1a", 106, addressEnd},
};

class BadConfigs : public ::testing::TestWithParam<BadConfigCase> {};

TEST_P(BadConfigs, EndWithReportAndNoMessage) {
  const BadConfigCase& c = GetParam();
  NoticeTree tree(config(c.lines));
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, c.code);
  EXPECT_EQ(r.output, reportFrom(c.code, configModule, "pellucid/noticeconfig.cpp", {c.call}));
  EXPECT_TRUE(fs::is_empty(tree.net));
}

INSTANTIATE_TEST_SUITE_P(NoticeConfig, BadConfigs, ::testing::ValuesIn(badConfigCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoticeConfig, MissingConfigurationFileEndsWithTwo) {
  NoticeTree tree;
  RunResult r = tree.run({}, {"MISSING.CFG"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.output, reportFrom(2, configModule, "pellucid/noticeconfig.cpp", {"rt::openRead("}));
  EXPECT_TRUE(fs::is_empty(tree.net));
}

TEST(NoticeConfig, ReadFromStandardInputWithoutArgument) {
  NoticeTree tree;
  RunOptions options;
  options.standardInput = config("1:26/7 1\r\n", "From Stdin");
  RunResult r = tree.run(options, {});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(expectedMessage(field("From Stdin", 36), {26, 7, 1}, "Fax from 555 0100", "2 pages",
                               "14:02 Received OK"),
               readMessage(tree.net / "1.MSG"));
}

TEST(NoticeConfig, ConfigurationAndThenLogFromStandardInput) {
  // No argument and an empty log path: the log follows the configuration on
  // standard input, and nothing of it is lost in the configuration's buffer.
  NoticeTree tree;
  RunOptions options;
  options.standardInput =
      config("1:26/7 1\r\n", "Both", "NET", "") + "log one\r\nlog two\r\nlast\r\n";
  RunResult r = tree.run(options, {});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(expectedMessage(field("Both", 36), {26, 7, 1}, "log one", "log two", "last"),
               readMessage(tree.net / "1.MSG"));
}

TEST(NoticeConfig, LinesAreTakenAsTheyStand) {
  // Case and blanks of the paths matter only to the DOS layer's look-up.
  NoticeTree tree(config("2:250/10 256\r\n", "Sysop", "net", "fax.log"));
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK"),
               readMessage(tree.net / "1.MSG"));
}

}  // namespace

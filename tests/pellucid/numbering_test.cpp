// Message numbers: the lowest number whose name exists in no case, never
// over an existing file, and the names of the files created.
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pellucidtest.h"

namespace {

using namespace pellucidtest;

const std::string message = standardMessage("Fax from 555 0100", "2 pages", "14:02 Received OK");

struct NumberCase {
  const char* name;
  std::vector<std::string> present;  // files in NET, each holding its own name
  std::string created;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.name;
}

const NumberCase numberCases[] = {
    {"gapsAreFilled", {"1.MSG", "2.MSG", "4.MSG"}, "3.MSG"},
    {"lowerCaseNamesAreTaken", {"1.msg", "2.Msg"}, "3.MSG"},
    {"leadingZerosAreOtherNames", {"1.MSG", "2.MSG", "03.MSG", "007.MSG"}, "3.MSG"},
    // 1.LRF: each letter one bit from M, S and G; 4294967297 would wrap to 1.
    {"otherNamesDoNotCount",
     {"1.MSG.BAK", "1.TXT", "1MSG", "0.MSG", "32768.MSG", "-1.MSG", "1.LRF", "1.MS",
      "4294967297.MSG"},
     "1.MSG"},
    {"highNumbersLeaveLowOnesFree", {"2.MSG", "32767.MSG"}, "1.MSG"},
    // Six digits or more are no number, even where they would wrap 32 bits
    // to a small one (2^32 + 1).
    {"longDigitRunsAreOtherNames", {"123456.MSG", "4294967297.MSG", "4294967298.msg"}, "1.MSG"},
};

class Numbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Numbers, LowestFreeNumberAndNothingElseChanges) {
  const NumberCase& c = GetParam();
  NoticeTree tree;
  for (const std::string& name : c.present) writeFile(tree.net / name, name);
  auto before = messages(tree.net);
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  auto after = messages(tree.net);
  EXPECT_BYTES(message, after[c.created]);
  after.erase(c.created);
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(MessageNumbers, Numbers, ::testing::ValuesIn(numberCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A name that exists is taken even when it cannot be opened for writing:
// otherwise every later notice would fail on the same number.
TEST(MessageNumbers, UnopenableNamesAreTaken) {
  NoticeTree tree;
  writeFile(tree.net / "1.MSG", "read-only");
  fs::permissions(tree.net / "1.MSG", fs::perms::owner_read);
  fs::create_directory(tree.net / "2.MSG");
  writeFile(tree.net / "3.msg", "unreadable");
  fs::permissions(tree.net / "3.msg", fs::perms::none);
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(message, readMessage(tree.net / "4.MSG"));
  fs::permissions(tree.net / "3.msg", fs::perms::owner_read);
  EXPECT_EQ(readMessage(tree.net / "1.MSG"), "read-only");
  EXPECT_EQ(readFile(tree.net / "3.msg"), "unreadable");
  EXPECT_TRUE(fs::is_directory(tree.net / "2.MSG"));
}

TEST(MessageNumbers, LastNumberThenEveryNumberTaken) {
  if (bbstest::underWine()) {
    GTEST_SKIP() << "wine finds a name in another case by reading the whole directory: "
                    "32767 names take minutes";
  }
  NoticeTree tree;
  for (int n = 1; n < 32767; ++n) {
    std::string name = std::to_string(n) + (n % 2 == 0 ? ".MSG" : ".msg");
    std::ofstream empty(tree.net / name);
    ASSERT_TRUE(empty.good()) << name;
  }
  RunResult r = tree.run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_BYTES(message, readMessage(tree.net / "32767.MSG"));

  // Never wrapping to a negative or a reused number: a clear error instead.
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tree.net)) ++count;
  r = tree.run();
  EXPECT_EQ(r.exitCode, 215);
  EXPECT_EQ(r.output, reportFrom(215, numberModule, "pellucid/messagenumber.cpp",
                                 {"RunError(rt::err::arithmeticOverflow)"}));
  std::size_t after = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tree.net)) ++after;
  EXPECT_EQ(after, count);
  EXPECT_BYTES(message, readMessage(tree.net / "32767.MSG"));
  EXPECT_EQ(fs::file_size(tree.net / "1.msg"), 0u);
}

struct CaseSetting {
  const char* name;
  const char* setting;  // DOS_NAME_CASE, nullptr for unset
  std::string created;
};

void PrintTo(const CaseSetting& c, std::ostream* os) {
  *os << c.name;
}

const CaseSetting caseSettings[] = {
    {"unsetSpellsAsIs", nullptr, "2.MSG"},
    {"asis", "asis", "2.MSG"},
    {"lower", "lower", "2.msg"},
    {"upper", "upper", "2.MSG"},
};

class NameCase : public ::testing::TestWithParam<CaseSetting> {};

TEST_P(NameCase, NewNamesSpeltAsSetAndLookUpsIgnoreCase) {
  const CaseSetting& c = GetParam();
  // The directory is named in another case than the configuration has it.
  NoticeTree tree(config("2:250/10 256\r\n", "Sysop", "Net"));
  writeFile(tree.net / "1.msg", "first");
  RunOptions options;
  if (c.setting != nullptr)
    options.extraEnvironment.push_back(std::string("DOS_NAME_CASE=") + c.setting);
  options.removeEnvironment.push_back("DOS_NAME_CASE");
  options.workingDirectory = tree.dir.path;
  RunResult r = runProgram(PELLUCID_EXE, {"NOTICE.CFG"}, options);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(messages(tree.net),
            (std::map<std::string, std::string>{{"1.msg", "first"}, {c.created, message}}));
}

INSTANTIATE_TEST_SUITE_P(MessageNumbers, NameCase, ::testing::ValuesIn(caseSettings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

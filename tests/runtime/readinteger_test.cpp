// readInteger: accepted forms, rejected tokens, and what stays unread.
#include <string>

#include "bbstest.h"
#include "rt/textfile.h"

namespace {

struct IntegerCase {
  const char* name;
  std::string content;
  std::int32_t value;
  std::uint16_t error;
  std::string rest;  // what readLine yields after the number
};

// Cases show by their names, in test lists and failures alike.
void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadInteger, Token) {
  const IntegerCase& c = GetParam();
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "N.TXT", c.content);
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "N.TXT").string());
  rt::openRead(f);
  EXPECT_EQ(rt::unchecked::readInteger(f), c.value);
  EXPECT_EQ(rt::ioResult(), c.error);
  EXPECT_EQ(std::string(rt::readLine(f, 255).view()), c.rest);
  rt::close(f);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, ReadInteger,
    ::testing::Values(IntegerCase{"SkipsBlanksAndLines", "  \r\n\t -42\r\nnext", -42, 0, ""},
                      IntegerCase{"PlusSign", "+7 x", 7, 0, " x"},
                      IntegerCase{"Hex", "$1F", 31, 0, ""},
                      IntegerCase{"HexLowerCase", "$ff", 255, 0, ""},
                      IntegerCase{"NegativeHex", "-$10", -16, 0, ""},
                      IntegerCase{"EightFsAreMinusOne", "$FFFFFFFF", -1, 0, ""},
                      IntegerCase{"HexLeadingZeros", "$000000000001", 1, 0, ""},
                      IntegerCase{"HexTooWide", "$100000000", 0, 106, ""},
                      IntegerCase{"LargestValue", "2147483647", 2147483647, 0, ""},
                      IntegerCase{"SmallestValue", "-2147483648", INT32_MIN, 0, ""},
                      IntegerCase{"OneAboveLargest", "2147483648", 0, 106, ""},
                      IntegerCase{"LonePlus", "+ 5", 0, 106, " 5"},
                      IntegerCase{"LoneDollar", "$", 0, 106, ""},
                      IntegerCase{"TrailingLetterConsumed", "12a 3", 0, 106, " 3"},
                      IntegerCase{"DecimalPoint", "1.5", 0, 106, ""},
                      IntegerCase{"OnlyBlanksAndLineEnds", " \r\n \r\n", 0, 0, ""},
                      IntegerCase{"EndMarkBeforeNumber",
                                  " \x1A"
                                  "5",
                                  0, 0, ""},
                      IntegerCase{"EndMarkEndsToken",
                                  "12\x1A"
                                  "5",
                                  12, 0, ""},
                      IntegerCase{"ThirtyThreeDigits", std::string(33, '1'), 0, 106, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadIntegerSequence, ThirtyThirdDigitIsNextToken) {
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "N.TXT", std::string(32, '0') + "7");
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "N.TXT").string());
  rt::openRead(f);
  EXPECT_EQ(rt::unchecked::readInteger(f), 0);  // 32 zeros are in range
  EXPECT_EQ(rt::ioResult(), 0);
  EXPECT_EQ(rt::readInteger(f), 7);
  rt::close(f);
}

}  // namespace

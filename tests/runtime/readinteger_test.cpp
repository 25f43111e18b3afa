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

// Reads the case's number and the line after it from a file of these bytes.
void readCase(const IntegerCase& c, const std::string& content) {
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "N.TXT", content);
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, (dir / "N.TXT").string());
  rt::openRead(f);
  EXPECT_EQ(rt::unchecked::readInteger(f), c.value);
  EXPECT_EQ(rt::ioResult(), c.error);
  EXPECT_EQ(std::string(rt::readLine(f, 255).view()), c.rest);
  rt::close(f);
}

TEST_P(ReadInteger, Token) {
  readCase(GetParam(), GetParam().content);
}

// The same after an end mark and a long tail, which reads like the physical
// end: the number now lies well inside the read-ahead block, where the
// common forms are converted in place, eight bytes at a time.
TEST_P(ReadInteger, TokenWellInsideTheFile) {
  readCase(GetParam(), GetParam().content + "\x1A" + std::string(40, '9'));
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, ReadInteger,
    ::testing::Values(
        IntegerCase{"SkipsBlanksAndLines", "  \r\n\t -42\r\nnext", -42, 0, ""},
        IntegerCase{"PlusSign", "+7 x", 7, 0, " x"}, IntegerCase{"Hex", "$1F", 31, 0, ""},
        IntegerCase{"HexLowerCase", "$ff", 255, 0, ""},
        IntegerCase{"NegativeHex", "-$10", -16, 0, ""},
        IntegerCase{"EightFsAreMinusOne", "$FFFFFFFF", -1, 0, ""},
        IntegerCase{"HexLeadingZeros", "$000000000001", 1, 0, ""},
        IntegerCase{"HexTooWide", "$100000000", 0, 106, ""},
        IntegerCase{"LargestValue", "2147483647", 2147483647, 0, ""},
        IntegerCase{"SmallestValue", "-2147483648", INT32_MIN, 0, ""},
        IntegerCase{"OneAboveLargest", "2147483648", 0, 106, ""},
        IntegerCase{"OneBelowSmallest", "-2147483649", 0, 106, ""},
        IntegerCase{"TenDigitsThatWrapIn32Bits", "4294967297", 0, 106, ""},
        IntegerCase{"LonePlus", "+ 5", 0, 106, " 5"}, IntegerCase{"LoneDollar", "$", 0, 106, ""},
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
        IntegerCase{"ThirtyThreeDigits", std::string(33, '1'), 0, 106, "1"},
        IntegerCase{"EightDigits", "12345678 x", 12345678, 0, " x"},
        IntegerCase{"NineDigits", "123456789 x", 123456789, 0, " x"},
        IntegerCase{"LeadingZeros", "00000042\r\n", 42, 0, ""},
        IntegerCase{"SevenBlanks", "       5\r\n", 5, 0, ""},
        IntegerCase{"EightBlanks", "        5\r\n", 5, 0, ""},
        IntegerCase{"DigitsThenTab", "77\tx", 77, 0, "\tx"},
        IntegerCase{"DigitsThenZeroByte", std::string("77\0x", 4), 77, 0, std::string("\0x", 2)},
        IntegerCase{"DigitsThenColon", "12:34 x", 0, 106, " x"},
        IntegerCase{"DigitsThenSlash", "12/3 x", 0, 106, " x"},
        IntegerCase{"DigitsThenHighByte", "77\xB0 x", 0, 106, " x"},
        IntegerCase{"DigitsThenLetterF", "12f x", 0, 106, " x"}),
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

// A number converted in place ends at a character of 32 or less only: one
// that runs on into "!" (33) is no number, as the general path says.
TEST(ReadIntegerSequence, NumberInPlaceEndsOnlyAtABlank) {
  for (const char* after : {"!", "\"", "a"}) {
    SCOPED_TRACE(after);
    bbstest::TempDir dir;
    bbstest::writeFile(dir / "N.TXT", std::string("a 12") + after + " x" + std::string(40, 'y'));
    rt::pendingError = 0;
    rt::TextFile f;
    rt::assign(f, (dir / "N.TXT").string());
    rt::openRead(f);
    EXPECT_EQ(rt::readChar(f), 'a');  // the window is read in: the number lies in it
    EXPECT_EQ(rt::unchecked::readInteger(f), 0);
    EXPECT_EQ(rt::ioResult(), 106);
    EXPECT_EQ(std::string(rt::readLine(f, 255).view()), " x" + std::string(40, 'y'));
    rt::close(f);
  }
}

}  // namespace

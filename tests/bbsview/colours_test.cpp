// "@X" codes in, ANSI colour sequences out.
#include <string>

#include "viewer.h"

namespace bbsviewtest {
namespace {

// The PC palette is blue-green-red, ANSI's red-green-blue; 8 to F are the
// bright colours.
constexpr int foregroundSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
constexpr int backgroundSgr[16] = {40,  44,  42,  46,  41,  45,  43,  47,
                                   100, 104, 102, 106, 101, 105, 103, 107};

TEST(Colours, EveryForegroundAndBackground) {
  const char* digits = "0123456789ABCDEF";
  std::string input;
  std::string expected;
  for (int colour = 0; colour < 16; ++colour) {
    input += std::string("@X0") + digits[colour] + "f";
    expected += sgr(foregroundSgr[colour], 40) + "f";
    input += std::string("@X") + digits[colour] + "7b";
    expected += sgr(37, backgroundSgr[colour]) + "b";
  }
  EXPECT_BYTES(expected + reset + "\n", terminalOutput(input));
}

TEST(Colours, LowerCaseDigitsAndTheStartColours) {
  // Before any code the screen is light grey on black.
  EXPECT_BYTES(sgr(37, 40) + "a" + sgr(95, 41) + "b" + reset + "\n", terminalOutput("a@X4db"));
}

// Codes change the colours of the characters that follow: a code with no
// character after it, or one that repeats the colours, writes nothing.
TEST(Colours, OnlyCharactersCarryColours) {
  EXPECT_BYTES(sgr(97, 40) + "1" + reset + "\n", terminalOutput("@X0E@X0F1@X0F@X0F"));
  EXPECT_BYTES(sgr(96, 40) + "ab" + reset + "\n", terminalOutput("@X0Ba@X0Bb"));
  EXPECT_BYTES("", terminalOutput("@X0F@X0F"));
}

// An "@X" without two hexadecimal digits is text; the bytes after it are read
// afresh, so a code may start right behind it.
TEST(Colours, MalformedCodesAreText) {
  struct Case {
    const char* input;
    const char* text;
  } cases[] = {
      {"@", "@"},       {"@X", "@X"},           {"@X0", "@X0"},   {"@XG1", "@XG1"},
      {"@X0G", "@X0G"}, {"@x0E", "@x0E"},       {"@Y0E", "@Y0E"}, {"@ X0E", "@ X0E"},
      {"a@b", "a@b"},   {"me@home", "me@home"}, {"@@X", "@@X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_BYTES(sgr(37, 40) + c.text + reset + "\n", terminalOutput(c.input));
  }
  EXPECT_BYTES(sgr(37, 40) + "@X" + sgr(97, 40) + "a" + reset + "\n", terminalOutput("@X@X0Fa"));
  EXPECT_BYTES(sgr(37, 40) + "@X0" + sgr(97, 40) + "a" + reset + "\n", terminalOutput("@X0@X0Fa"));
  EXPECT_BYTES(sgr(37, 40) + "@" + sgr(97, 40) + "a" + reset + "\n", terminalOutput("@@X0Fa"));
}

// Colours end with each line, so that no background runs on past it, and
// come back with the next character.
TEST(Colours, ResetAtEveryLineEnd) {
  EXPECT_BYTES(sgr(97, 44) + "a" + reset + "\n\n" + sgr(97, 44) + "b" + reset + "\n",
               terminalOutput("@X1Fa\r\n\r\nb"));
  // A code just before a line end takes effect on the next line.
  EXPECT_BYTES(sgr(37, 40) + "a" + reset + "\n" + sgr(93, 40) + "b" + reset + "\n",
               terminalOutput("a@X0E\r\nb"));
}

// The first lines of a DIRSALL.BBS as quorvel writes it.
TEST(Colours, DisplayFileHeader) {
  std::string input =
      "@X0E         AREA\r\n@X07         \xCD\xCD\xCD\xCD\r\n@X0F           7   @X0B";
  std::string rule = "\xE2\x95\x90";
  std::string expected = sgr(93, 40) + "         AREA" + reset + "\n" + sgr(37, 40) + "         " +
                         rule + rule + rule + rule + reset + "\n" + sgr(97, 40) +
                         "           7   " + reset + "\n";
  EXPECT_BYTES(expected, terminalOutput(input));
}

}  // namespace
}  // namespace bbsviewtest

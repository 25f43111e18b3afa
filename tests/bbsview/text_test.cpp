// Code page 437 bytes in, UTF-8 characters out; line ends, tabs, the end
// mark and the 80-column screen.
#include <string>

#include "viewer.h"

namespace bbsviewtest {
namespace {

TEST(Text, CodePage437Characters) {
  struct Case {
    const char* input;
    const char* utf8;
  } cases[] = {
      {"\xCD", "\xE2\x95\x90"},  // ═ the rule character
      {"\xC9\xBB\xC8\xBC\xBA", "\xE2\x95\x94\xE2\x95\x97\xE2\x95\x9A\xE2\x95\x9D\xE2\x95\x91"},
      {"\xB0\xB1\xB2\xDB", "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88"},  // ░▒▓█
      {"\x80\x81\x9B\x9E", "\xC3\x87\xC3\xBC\xC2\xA2\xE2\x82\xA7"},              // Çü¢₧
      {"\xE1\xE3\xF8\xFE", "\xC3\x9F\xCF\x80\xC2\xB0\xE2\x96\xA0"},              // ßπ°■
      {"\xFF", "\xC2\xA0"},                                                      // no-break space
      {"\x01\x03\x1F", "\xE2\x98\xBA\xE2\x99\xA5\xE2\x96\xBC"},                  // ☺♥▼
      {"\x7F", "\xE2\x8C\x82"},                                                  // ⌂
      {"~ }", "~ }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_BYTES(std::string(c.utf8) + "\n", plainOutput(c.input));
  }
}

// Escape and backspace are shown as their glyphs: the file can never send
// control sequences of its own to the terminal. A zero byte is a blank; the
// form feed that clears the caller's screen and the bell show nothing.
TEST(Text, ControlCodesNeverReachTheTerminal) {
  EXPECT_BYTES(sgr(37, 40) + "\xE2\x86\x90[2J\xE2\x97\x98\xE2\x99\x82 a" + reset + "\n",
               terminalOutput(std::string("\x1B[2J\x08\x0B\x00", 7) + "a"));
  EXPECT_BYTES("ab\n", plainOutput("\fa\ab"));
  EXPECT_BYTES(sgr(93, 40) + "AREA" + reset + "\n", terminalOutput("\f@X0EAREA"));
}

TEST(Text, LineEnds) {
  struct Case {
    const char* input;
    const char* text;
  } cases[] = {
      {"a\r\nb", "a\nb\n"},     {"a\rb", "a\nb\n"},     {"a\nb", "a\nb\n"},
      {"a\r\r\nb", "a\n\nb\n"}, {"a\n\rb", "a\n\nb\n"}, {"a\r\n", "a\n"},
      {"a\r\n\r\n", "a\n\n"},   {"\r\n", "\n"},         {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_BYTES(c.text, plainOutput(c.input));
  }
}

// Character 26 is the end of the text: what follows it (often a description
// block added by a drawing program) is not shown; a code cut by it is text.
TEST(Text, EndMark) {
  EXPECT_BYTES("ab\n", plainOutput("ab\x1A"
                                   "cd\r\nef"));
  EXPECT_BYTES("ab@X0\n", plainOutput("ab@X0\x1A"
                                      "F"));
  EXPECT_BYTES("", plainOutput("\x1A"
                               "ab"));
}

TEST(Text, TabsStopEveryEightColumns) {
  EXPECT_BYTES("a       b\n", plainOutput("a\tb"));
  EXPECT_BYTES("        b\n", plainOutput("\tb"));
  EXPECT_BYTES("1234567 b\n", plainOutput("1234567\tb"));
  EXPECT_BYTES("12345678        b\n", plainOutput("12345678\tb"));
}

// A line longer than 80 columns goes on at the start of the next, as on the
// screen; one of exactly 80 does not leave an empty line behind. Codes take
// no column.
TEST(Text, EightyColumns) {
  std::string eighty(80, 'x');
  EXPECT_BYTES(eighty + "\nyy\n", plainOutput(eighty + "yy"));
  EXPECT_BYTES(eighty + "\nyy\n", plainOutput(eighty + "\r\nyy"));
  EXPECT_BYTES(eighty + "\n\n", plainOutput(eighty + "\r\n\r\n"));
  EXPECT_BYTES(eighty + "\n",
               plainOutput("@X0E" + std::string(40, 'x') + "@X0F" + std::string(40, 'x')));
  EXPECT_BYTES(sgr(97, 44) + eighty + reset + "\n" + sgr(97, 44) + "y" + reset + "\n",
               terminalOutput("@X1F" + eighty + "y"));
  EXPECT_BYTES(std::string(79, 'x') + " \n        y\n",
               plainOutput(std::string(79, 'x') + "\t\ty"));
}

}  // namespace
}  // namespace bbsviewtest

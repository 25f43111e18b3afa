// The console on a pseudo-terminal, read back through a small terminal
// model, and its plain form on a pipe, compared byte for byte.

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bbstest.h"
#include "terminal.h"

namespace {

using namespace terminal;

PtyResult runScene(const std::string& scene, const PtyOptions& options = {}) {
  return runOnPty(CONSOLE_CHILD_EXE, {scene}, options);
}

// The terminal form runs on a pseudo-terminal, which only POSIX has.
class ConsoleTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "needs a POSIX pseudo-terminal; a Windows console is no byte stream to read";
#endif
  }
};

TEST_F(ConsoleTerminal, ForegroundAndBlinkOverTheBackground) {
  Terminal t = screenOf(runScene("colours"));
  expectCells(t, 5, 3, U"Ab", bright + magenta, blue);
  expectCells(t, 7, 3, U"C", black, blue, true);
  expectCells(t, 8, 3, U"D", bright + grey, blue, true);
  // clearScreen blanked the whole screen in the background then in use.
  for (int row : {1, 3, 25}) expectCells(t, 1, row, U"    ", byDefault, blue);
  expectCells(t, 9, 3, std::u32string(72, U' '), byDefault, blue);
  expectCursor(t, 9, 3);
  expectAttributesReset(t);
}

TEST_F(ConsoleTerminal, PcColoursOnTerminalColours) {
  Terminal t = screenOf(runScene("palette"));
  const int fg[16] = {black,
                      blue,
                      green,
                      cyan,
                      red,
                      magenta,
                      yellow,
                      grey,
                      bright + black,
                      bright + blue,
                      bright + green,
                      bright + cyan,
                      bright + red,
                      bright + magenta,
                      bright + yellow,
                      bright + grey};
  const int bg[8] = {black, blue, green, cyan, red, magenta, yellow, grey};
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE("colour " + std::to_string(c));
    expectCells(t, c + 1, 1, U"f", fg[c], black);
  }
  for (int b = 0; b < 8; ++b) {
    SCOPED_TRACE("background " + std::to_string(b));
    expectCells(t, b + 1, 2, U"b", grey, bg[b]);
  }
}

// Black on black is an attribute like any other: the terminal's own is put
// back at the end all the same.
TEST_F(ConsoleTerminal, BlackOnBlackIsResetAtTheEnd) {
  Terminal t = screenOf(runScene("black"));
  expectCells(t, 1, 1, U"k", black, black);
  expectAttributesReset(t);
}

TEST_F(ConsoleTerminal, ClearKeepsTheBackgroundOfStartUp) {
  Terminal t = screenOf(runScene("clearwhite"));
  expectCells(t, 1, 1, U"W", bright + grey, black);
  expectCells(t, 2, 1, U"    ", byDefault, black);
  expectCells(t, 1, 25, U"    ", byDefault, black);
}

TEST_F(ConsoleTerminal, GotoOutsideTheScreenIsIgnored) {
  struct Case {
    int columns, rows;  // as the terminal reports them
    int screenColumns, screenRows;
    int xOfY, yOfY, xOfZ, yOfZ;
    int xOfX = 10, yOfX = 5;
    bool errorRedirected = false;
  } cases[] = {
      {80, 25, 80, 25, 11, 5, 12, 5},
      {0, 0, 80, 25, 11, 5, 12, 5},  // size unknown: 80 x 25
      {100, 30, 100, 30, 81, 7, 10, 26},
      // One column: every move past column 1 is ignored, and each letter
      // wraps to the next row.
      {1, 30, 1, 30, 1, 2, 1, 3, 1, 1},
      // The size is that of standard output's terminal, wherever standard
      // error goes.
      {100, 30, 100, 30, 81, 7, 10, 26, 10, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("terminal " + std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                 (c.errorRedirected ? ", standard error elsewhere" : ""));
    PtyOptions options;
    options.columns = c.columns;
    options.rows = c.rows;
    options.errorRedirected = c.errorRedirected;
    Terminal t = screenOf(runScene("outside", options), c.screenColumns, c.screenRows);
    expectCells(t, c.xOfX, c.yOfX, U"X", grey, black);
    expectCells(t, c.xOfY, c.yOfY, U"Y", grey, black);
    expectCells(t, c.xOfZ, c.yOfZ, U"Z", grey, black);
  }
}

TEST_F(ConsoleTerminal, FullBottomRowScrollsOnce) {
  Terminal t = screenOf(runScene("scroll"));
  EXPECT_EQ(t.rowText(1), "second");
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(t.rowText(row), "") << row;
  expectCells(t, 1, 24,
              U"0123456789012345678901234567890123456789012345678901234567890123456789012345678X",
              bright + yellow, blue);
  // The new bottom row is blank in the attribute in use, "Z" in column 1.
  expectCells(t, 1, 25, U"Z", bright + yellow, blue);
  expectCells(t, 2, 25, std::u32string(79, U' '), byDefault, blue);
  expectCells(t, 1, 23, U" ", byDefault, black);
  expectCursor(t, 2, 25);
}

TEST_F(ConsoleTerminal, ControlCharactersMoveTheCursorAsOnThePc) {
  Terminal t = screenOf(runScene("controls"));
  EXPECT_EQ(t.rowText(1), "Xc");
  EXPECT_EQ(t.rowText(3), "de");
  EXPECT_EQ(t.bells, 1);
  EXPECT_EQ(t.rowText(4), "  f");
  EXPECT_EQ(t.rowText(6), std::string(78, ' ') + "gh");
  EXPECT_EQ(t.rowText(7), "ij");
  EXPECT_EQ(t.rowText(9), std::string(77, ' ') + "klm");
  EXPECT_EQ(t.rowText(10), "n");
  // Code page 437: 130 is e acute, 1 a smiling face, 127 a house, 27 an arrow.
  expectCells(t, 1, 12, U"\u00E9\u263A\u2302\u2190[31m", grey, black);
}

TEST_F(ConsoleTerminal, BreakShowsCaretCInTextAttribute) {
  struct Case {
    const char* name;
    bool echoControl;
    Interrupt interrupt;
    bool colours = true;  // false: NO_COLOR is set
    bool inputRedirected = false;
    bool translateLineEnds = true;
  } cases[] = {
      // The tty echoes "^C" for the key itself; the console adds the line end.
      {"key, echoed by the tty", true, Interrupt::key},
      {"signal, no echo", false, Interrupt::signal},
      {"key under NO_COLOR", true, Interrupt::key, false},
      {"signal under NO_COLOR", false, Interrupt::signal, false},
      // The key still reaches the program through the terminal's line.
      {"key, standard input redirected", true, Interrupt::key, true, true},
      {"signal, standard input redirected", false, Interrupt::signal, true, true},
      // The console's CR LF does not count on the tty to add the CR.
      {"key, no CR added to line ends", true, Interrupt::key, true, false, false},
      {"signal, no CR added to line ends", false, Interrupt::signal, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.echoControl = c.echoControl;
    options.interrupt = c.interrupt;
    options.inputRedirected = c.inputRedirected;
    options.translateLineEnds = c.translateLineEnds;
    if (!c.colours) options.environment = {"NO_COLOR=1"};
    PtyResult run = runScene("interrupt", options);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(hasColourSequence(run.output), c.colours);
    Terminal t = screenOf(run);
    EXPECT_EQ(t.rowText(1), "ready^C");
    if (c.colours) {
      expectCells(t, 1, 1, U"ready^C", bright + yellow, red);
    } else {
      expectCells(t, 1, 1, U"ready^C", byDefault, byDefault);
    }
    expectCursor(t, 1, 2);
    expectAttributesReset(t);
  }
}

TEST_F(ConsoleTerminal, RunErrorReportFollowsTheText) {
  PtyResult run = runScene("failure");
  EXPECT_EQ(run.exitCode, 201);
  Terminal t = screenOf(run);
  expectCells(t, 1, 1, U"abc", bright + red, black);
  EXPECT_EQ(t.rowText(1).substr(0, 24), "abcRuntime error 201 at ");
  expectCells(t, 4, 1, U"Runtime", byDefault, byDefault);
  // The cause in words follows on standard error, the same terminal here.
  EXPECT_EQ(t.rowText(2), "console_child: value out of range (run-time error 201)");
  expectCursor(t, 1, 3);
}

std::string rows(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\r\n";
  return text;
}

// The plain form: what a pipe receives is the screen's text, row by row.
TEST(ConsolePlain, ExactBytes) {
  struct Case {
    const char* scene;
    std::string expected;
  } cases[] = {
      // Overwritten "abc", two rows down, a lone LF, back up to a new line,
      // clearScreen, a wrapped row, and a last row without a line end.
      {"layout",
       "ZXc\r\n"
       "\r\n"
       "     d\r\n"
       "e\r\n"
       " f\r\n"
       "g\r\n" +
           std::string(80, '-') + "\r\nh"},
      {"colours", "\r\n\r\n    AbCD"},
      {"outside", "\r\n\r\n\r\n\r\n         XYZ"},
      // The plain screen has 25 rows: row 25 can be reached, and the full
      // bottom row goes out before "Z" starts the next one.
      {"scroll",
       "first\r\nsecond\r\n" + rows(22) +
           "0123456789012345678901234567890123456789012345678901234567890123456789012345678X"
           "\r\nZ"},
      // No conversion of the text: the bytes go out as they are.
      {"controls",
       "Xc\r\n"
       "\r\n"
       "de\r\n"
       "  f\r\n"
       "\r\n" +
           std::string(78, ' ') + "gh\r\n" + "ij\r\n" + "\r\n" + std::string(77, ' ') + "klm\r\n" +
           "n\r\n" + "\r\n" + "\x82\x01\x7f\x1b[31m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    bbstest::RunOptions options;
    options.removeEnvironment = {"NO_COLOR"};
    bbstest::RunResult run = bbstest::runProgram(CONSOLE_CHILD_EXE, {c.scene}, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_BYTES(c.expected, run.output);
  }
}

TEST(ConsolePlain, ReportAfterTheLastRow) {
  bbstest::RunResult run = bbstest::runProgram(CONSOLE_CHILD_EXE, {"failure"});
  EXPECT_EQ(run.exitCode, 201);
  EXPECT_EQ(run.output.substr(0, 24), "abcRuntime error 201 at ");
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.output.substr(run.output.size() - 3), ".\r\n");
}

}  // namespace

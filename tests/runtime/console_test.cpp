// The console on a pseudo-terminal, read back through a small terminal
// model, and its plain form on a pipe, compared byte for byte.
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bbstest.h"

namespace {

// Terminal colours as a terminal numbers them: 0-7, plus 8 for the bright
// ones (90-97); -1 is the terminal's own default.
enum Ansi { black = 0, red = 1, green = 2, yellow = 3, blue = 4, magenta = 5, cyan = 6, grey = 7 };
constexpr int bright = 8;
constexpr int byDefault = -1;

struct Cell {
  char32_t ch = U' ';
  int fg = byDefault;
  int bg = byDefault;
  bool blink = false;
};

// An xterm-like screen: the sequences the console may send and nothing else;
// anything else is noted in `unexpected`. Erased and scrolled-in cells take
// the current background only, and the cursor waits in the last column until
// the next character (pending wrap), as real terminals do.
struct Terminal {
  int columns, rows;
  std::vector<Cell> cells;
  int x = 0, y = 0;  // 0-based
  bool pendingWrap = false;
  Cell pen;
  int bells = 0;
  std::string unexpected;

  Terminal(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c * r)) {}

  Cell& at(int cx, int cy) { return cells[static_cast<std::size_t>(cy * columns + cx)]; }

  Cell blank() const { return Cell{U' ', byDefault, pen.bg, false}; }

  void index() {
    if (y < rows - 1) {
      ++y;
      return;
    }
    cells.erase(cells.begin(), cells.begin() + columns);
    cells.insert(cells.end(), static_cast<std::size_t>(columns), blank());
  }

  void print(char32_t ch) {
    if (pendingWrap) {
      x = 0;
      index();
      pendingWrap = false;
    }
    at(x, y) = Cell{ch, pen.fg, pen.bg, pen.blink};
    if (x == columns - 1) {
      pendingWrap = true;
    } else {
      ++x;
    }
  }

  void sgr(const std::vector<int>& ps) {
    for (int p : ps) {
      if (p == 0) {
        pen = Cell{};
      } else if (p == 5) {
        pen.blink = true;
      } else if (p >= 30 && p <= 37) {
        pen.fg = p - 30;
      } else if (p >= 90 && p <= 97) {
        pen.fg = p - 90 + bright;
      } else if (p >= 40 && p <= 47) {
        pen.bg = p - 40;
      } else {
        unexpected += "SGR " + std::to_string(p) + "; ";
      }
    }
  }

  void control(const std::vector<int>& ps, char final) {
    auto p = [&](std::size_t i) { return i < ps.size() && ps[i] > 0 ? ps[i] : 1; };
    pendingWrap = false;
    switch (final) {
      case 'm':
        sgr(ps.empty() ? std::vector<int>{0} : ps);
        break;
      case 'H':
        y = std::min(p(0), rows) - 1;
        x = std::min(p(1), columns) - 1;
        break;
      case 'G':
        x = std::min(p(0), columns) - 1;
        break;
      case 'J':
        if (ps.size() == 1 && ps[0] == 2) {
          for (Cell& c : cells) c = blank();
        } else {
          unexpected += "ED; ";
        }
        break;
      default:
        unexpected += std::string("CSI ") + final + "; ";
    }
  }

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
          unexpected += "ESC; ";
          ++i;
          continue;
        }
        std::vector<int> ps;
        int value = -1;
        i += 2;
        while (i < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';')) {
          if (bytes[i] == ';') {
            ps.push_back(value < 0 ? 0 : value);
            value = -1;
          } else {
            value = (value < 0 ? 0 : value * 10) + (bytes[i] - '0');
          }
          ++i;
        }
        if (value >= 0) ps.push_back(value);
        if (i < bytes.size()) control(ps, bytes[i++]);
        continue;
      }
      if (b < 0x20) {
        switch (b) {
          case '\r':
            x = 0, pendingWrap = false;
            break;
          case '\n':
            index(), pendingWrap = false;
            break;
          case '\b':
            if (x > 0) --x;
            pendingWrap = false;
            break;
          case '\a':
            ++bells;
            break;
          default:
            unexpected += "C0 " + std::to_string(b) + "; ";
        }
        ++i;
        continue;
      }
      // UTF-8
      char32_t ch = b;
      int more = 0;
      if (b >= 0xF0) {
        ch = b & 0x07, more = 3;
      } else if (b >= 0xE0) {
        ch = b & 0x0F, more = 2;
      } else if (b >= 0xC0) {
        ch = b & 0x1F, more = 1;
      } else if (b >= 0x80) {
        unexpected += "bad UTF-8; ";
      }
      ++i;
      for (; more > 0 && i < bytes.size(); --more, ++i) {
        ch = ch << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
      }
      print(ch);
    }
  }

  std::string rowText(int row) {
    std::string s;
    for (int cx = 0; cx < columns; ++cx) {
      char32_t ch = at(cx, row - 1).ch;
      s += ch < 128 ? static_cast<char>(ch) : '?';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

// Text expected at column x, row y (1-based), all in one attribute.
void expectCells(Terminal& t, int x, int y, std::u32string_view text, int fg, int bg,
                 bool blink = false) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int cx = x - 1 + static_cast<int>(i);
    const Cell& c = t.at(cx, y - 1);
    SCOPED_TRACE("cell " + std::to_string(cx + 1) + "," + std::to_string(y));
    EXPECT_EQ(static_cast<std::uint32_t>(c.ch), static_cast<std::uint32_t>(text[i]));
    EXPECT_EQ(c.fg, fg);
    EXPECT_EQ(c.bg, bg);
    EXPECT_EQ(c.blink, blink);
  }
}

void expectCursor(const Terminal& t, int x, int y) {
  EXPECT_EQ(t.x + 1, x);
  EXPECT_EQ(t.y + 1, y);
  EXPECT_FALSE(t.pendingWrap);
}

enum class Interrupt { none, key, signal };

struct PtyOptions {
  int columns = 80, rows = 25;  // the size the terminal reports
  std::vector<std::string> environment;
  bool echoControl = true;  // the tty's ECHOCTL
  Interrupt interrupt = Interrupt::none;
};

struct PtyResult {
  std::string output;
  int exitCode = -1;
};

#ifdef _WIN32
PtyResult runOnPty(const std::string&, const PtyOptions& = {}) {
  return {};
}
#else
// Runs console_child with a pseudo-terminal as its controlling terminal and
// its standard streams, and collects what reaches the terminal.
PtyResult runOnPty(const std::string& scene, const PtyOptions& options = {}) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty failed";
    return {};
  }
  termios mode{};
  tcgetattr(slave, &mode);
  if (options.echoControl) {
    mode.c_lflag |= ECHO | ECHOCTL | ISIG;
  } else {
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  }
  tcsetattr(slave, TCSANOW, &mode);

  std::vector<std::string> command = bbstest::commandLine(CONSOLE_CHILD_EXE, {scene});
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    close(master);
    close(slave);
    setenv("TERM", "xterm", 1);
    unsetenv("NO_COLOR");
    for (const std::string& e : options.environment) putenv(const_cast<char*>(e.c_str()));
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The slave stays open here too, so the terminal never hangs up on us
  // before everything is read.
  fcntl(master, F_SETFL, O_NONBLOCK);
  PtyResult result;
  bool interrupted = false;
  int status = 0;
  bool exited = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    poll(&p, 1, 50);
    char buf[4096];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0)
      result.output.append(buf, static_cast<std::size_t>(n));
    if (exited) break;  // drained after the exit
    if (options.interrupt != Interrupt::none && !interrupted &&
        result.output.find("ready") != std::string::npos) {
      if (options.interrupt == Interrupt::key) {
        char intr = static_cast<char>(mode.c_cc[VINTR]);
        EXPECT_EQ(write(master, &intr, 1), 1);
      } else {
        kill(pid, SIGINT);
      }
      interrupted = true;
    }
    exited = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "console_child did not end";
  }
  close(master);
  close(slave);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
#endif

// The terminal form runs on a pseudo-terminal, which only POSIX has.
class ConsoleTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "needs a POSIX pseudo-terminal; a Windows console is no byte stream to read";
#endif
  }
};

Terminal screenOf(const PtyResult& run, int columns = 80, int rows = 25) {
  Terminal t(columns, rows);
  t.feed(run.output);
  EXPECT_EQ(t.unexpected, "");
  return t;
}

// After the program the terminal draws in its own attributes again.
void expectAttributesReset(const Terminal& t) {
  EXPECT_EQ(t.pen.fg, byDefault);
  EXPECT_EQ(t.pen.bg, byDefault);
  EXPECT_FALSE(t.pen.blink);
}

bool hasColourSequence(std::string_view bytes) {
  for (std::size_t i = bytes.find("\x1b["); i != std::string_view::npos;
       i = bytes.find("\x1b[", i + 1)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", i + 2);
    if (end != std::string_view::npos && bytes[end] == 'm') return true;
  }
  return false;
}

TEST_F(ConsoleTerminal, BannerInItsColours) {
  PtyResult run = runOnPty("banner");
  EXPECT_EQ(run.exitCode, 0);
  Terminal t = screenOf(run);
  const int magentaFg = bright + magenta, whiteFg = bright + grey;
  expectCells(t, 1, 1, U"QUORVEL v1.0 b1", magentaFg, black);
  expectCells(t, 30, 1, U"          3/15/95", whiteFg, black);
  expectCells(t, 1, 2, U"Vellacourt Software", magentaFg, black);
  expectCells(t, 30, 2, U"   (555) 017-2290", whiteFg, black);
  // The rest of the screen was cleared in black.
  expectCells(t, 16, 1, U"              ", byDefault, black);
  expectCells(t, 1, 3, std::u32string(80, U' '), byDefault, black);
  expectCursor(t, 1, 4);
  expectAttributesReset(t);
}

TEST_F(ConsoleTerminal, ForegroundAndBlinkOverTheBackground) {
  Terminal t = screenOf(runOnPty("colours"));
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
  Terminal t = screenOf(runOnPty("palette"));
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

TEST_F(ConsoleTerminal, ClearKeepsTheBackgroundOfStartUp) {
  Terminal t = screenOf(runOnPty("clearwhite"));
  expectCells(t, 1, 1, U"W", bright + grey, black);
  expectCells(t, 2, 1, U"    ", byDefault, black);
  expectCells(t, 1, 25, U"    ", byDefault, black);
}

TEST_F(ConsoleTerminal, GotoOutsideTheScreenIsIgnored) {
  struct Case {
    int columns, rows;  // as the terminal reports them
    int screenColumns, screenRows;
    int xOfY, yOfY, xOfZ, yOfZ;
  } cases[] = {
      {80, 25, 80, 25, 11, 5, 12, 5},
      {0, 0, 80, 25, 11, 5, 12, 5},  // size unknown: 80 x 25
      {100, 30, 100, 30, 81, 7, 10, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("terminal " + std::to_string(c.columns) + "x" + std::to_string(c.rows));
    PtyOptions options;
    options.columns = c.columns;
    options.rows = c.rows;
    Terminal t = screenOf(runOnPty("outside", options), c.screenColumns, c.screenRows);
    expectCells(t, 10, 5, U"X", grey, black);
    expectCells(t, c.xOfY, c.yOfY, U"Y", grey, black);
    expectCells(t, c.xOfZ, c.yOfZ, U"Z", grey, black);
  }
}

TEST_F(ConsoleTerminal, FullBottomRowScrollsOnce) {
  Terminal t = screenOf(runOnPty("scroll"));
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
  Terminal t = screenOf(runOnPty("controls"));
  EXPECT_EQ(t.rowText(1), "Xc");
  EXPECT_EQ(t.rowText(3), "de");
  EXPECT_EQ(t.bells, 1);
  EXPECT_EQ(t.rowText(4), "  f");
  EXPECT_EQ(t.rowText(6), std::string(78, ' ') + "gh");
  EXPECT_EQ(t.rowText(7), "ij");
  EXPECT_EQ(t.rowText(9), std::string(77, ' ') + "klm");
  EXPECT_EQ(t.rowText(10), "n");
  // Code page 437: 130 is e acute, 1 a smiling face, 27 an arrow.
  expectCells(t, 1, 12, U"\u00E9\u263A\u2190[31m", grey, black);
}

TEST_F(ConsoleTerminal, BreakShowsCaretCInTextAttribute) {
  struct Case {
    const char* name;
    bool echoControl;
    Interrupt interrupt;
  } cases[] = {
      // The tty echoes "^C" for the key itself; the console adds the line end.
      {"key, echoed by the tty", true, Interrupt::key},
      {"signal, no echo", false, Interrupt::signal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.echoControl = c.echoControl;
    options.interrupt = c.interrupt;
    PtyResult run = runOnPty("interrupt", options);
    EXPECT_EQ(run.exitCode, 255);
    Terminal t = screenOf(run);
    EXPECT_EQ(t.rowText(1), "ready^C");
    expectCells(t, 1, 1, U"ready^C", bright + yellow, red);
    expectCursor(t, 1, 2);
    expectAttributesReset(t);
  }
}

TEST_F(ConsoleTerminal, RunErrorReportFollowsTheText) {
  PtyResult run = runOnPty("failure");
  EXPECT_EQ(run.exitCode, 201);
  Terminal t = screenOf(run);
  expectCells(t, 1, 1, U"abc", bright + red, black);
  EXPECT_EQ(t.rowText(1).substr(0, 24), "abcRuntime error 201 at ");
  expectCells(t, 4, 1, U"Runtime", byDefault, byDefault);
  expectCursor(t, 1, 2);
}

TEST_F(ConsoleTerminal, NoColorKeepsPositionsWithoutColours) {
  PtyOptions options;
  options.environment = {"NO_COLOR=1"};
  PtyResult run = runOnPty("banner", options);
  EXPECT_FALSE(hasColourSequence(run.output));
  Terminal t = screenOf(run);
  expectCells(t, 1, 1, U"QUORVEL v1.0 b1", byDefault, byDefault);
  expectCells(t, 30, 1, U"          3/15/95", byDefault, byDefault);
  expectCells(t, 30, 2, U"   (555) 017-2290", byDefault, byDefault);
  expectCursor(t, 1, 4);

  options.environment = {"TERM=dumb"};
  EXPECT_EQ(runOnPty("banner", options).output.find('\x1b'), std::string::npos);
}

// The plain form: what a pipe receives is the screen's text, row by row.
TEST(ConsolePlain, ExactBytes) {
  struct Case {
    const char* scene;
    std::string expected;
  } cases[] = {
      {"banner", "QUORVEL v1.0 b1" + std::string(14, ' ') +
                     "          3/15/95\r\n"
                     "Vellacourt Software" +
                     std::string(10, ' ') +
                     "   (555) 017-2290\r\n"
                     "\r\n"},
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
      // No conversion of the text: the bytes go out as they are.
      {"controls",
       "Xc\r\n"
       "\r\n"
       "de\r\n"
       "  f\r\n"
       "\r\n" +
           std::string(78, ' ') + "gh\r\n" + "ij\r\n" + "\r\n" + std::string(77, ' ') + "klm\r\n" +
           "n\r\n" + "\r\n" + "\x82\x01\x1b[31m"},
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

// A terminal for the tests of what the console draws: a program run on a
// pseudo-terminal (POSIX only), and a small model of an xterm-like screen
// that reads back what reached it, cell by cell with its colours.
#pragma once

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

#include <gtest/gtest.h>

#include "bbstest.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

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
inline void expectCells(Terminal& t, int x, int y, std::u32string_view text, int fg, int bg,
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

inline void expectCursor(const Terminal& t, int x, int y) {
  EXPECT_EQ(t.x + 1, x);
  EXPECT_EQ(t.y + 1, y);
  EXPECT_FALSE(t.pendingWrap);
}

enum class Interrupt { none, key, signal };

struct PtyOptions {
  int columns = 80, rows = 25;  // the size the terminal reports
  std::vector<std::string> environment;
  std::string workingDirectory;           // empty: the current one
  bool echoControl = true;                // the tty's ECHOCTL
  bool translateLineEnds = true;          // the tty's ONLCR: LF goes out as CR LF
  bool inputRedirected = false;           // standard input /dev/null, not the terminal
  bool errorRedirected = false;           // standard error /dev/null, not the terminal
  Interrupt interrupt = Interrupt::none;  // sent once the output holds "ready"
  std::string typed;                      // keys typed ahead at the start ("\r" is Enter)
};

struct PtyResult {
  std::string output;
  int exitCode = -1;
};

#ifdef _WIN32
inline PtyResult runOnPty(const std::string&, const std::vector<std::string>&,
                          const PtyOptions& = {}) {
  return {};
}
#else
// Runs a program with a pseudo-terminal as its controlling terminal and its
// standard streams, and collects what reaches the terminal.
inline PtyResult runOnPty(const std::string& program, const std::vector<std::string>& arguments,
                          const PtyOptions& options = {}) {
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
  if (options.translateLineEnds) {
    mode.c_oflag |= OPOST | ONLCR;
  } else {
    mode.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  }
  tcsetattr(slave, TCSANOW, &mode);

  std::vector<std::string> command = bbstest::commandLine(program, arguments);
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    if (options.inputRedirected) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      close(null);
    }
    if (options.errorRedirected) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      close(null);
    }
    close(master);
    close(slave);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
      _exit(126);
    }
    setenv("TERM", "xterm", 1);
    unsetenv("NO_COLOR");
    for (const std::string& e : options.environment) putenv(const_cast<char*>(e.c_str()));
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Typed ahead: the terminal keeps the keys until the program reads.
  if (!options.typed.empty()) {
    EXPECT_EQ(write(master, options.typed.data(), options.typed.size()),
              static_cast<ssize_t>(options.typed.size()));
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
    ADD_FAILURE() << program << " did not end";
  }
  close(master);
  close(slave);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
#endif

inline Terminal screenOf(const PtyResult& run, int columns = 80, int rows = 25) {
  Terminal t(columns, rows);
  t.feed(run.output);
  EXPECT_EQ(t.unexpected, "");
  return t;
}

// After the program the terminal draws in its own attributes again.
inline void expectAttributesReset(const Terminal& t) {
  EXPECT_EQ(t.pen.fg, byDefault);
  EXPECT_EQ(t.pen.bg, byDefault);
  EXPECT_FALSE(t.pen.blink);
}

inline bool hasColourSequence(std::string_view bytes) {
  for (std::size_t i = bytes.find("\x1b["); i != std::string_view::npos;
       i = bytes.find("\x1b[", i + 1)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", i + 2);
    if (end != std::string_view::npos && bytes[end] == 'm') return true;
  }
  return false;
}

}  // namespace terminal

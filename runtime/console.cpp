// The console: the PC colour text screen, drawn on a terminal with ANSI
// control sequences, or laid out as plain text on a file or a pipe.
#include "rt/console.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "cp437/cp437.h"
#include "rt/program.h"
#include "rt/textfile.h"

namespace rt {

std::uint8_t textAttribute = 7;

namespace {

// Host side: posix/console.inc, windows/console.inc.
bool hostIsTerminal();
bool hostScreenSize(int& columns, int& rows);
bool hostEchoesInterrupt();
std::uint16_t hostWrite(const std::uint8_t* data, std::uint32_t count);
void hostWriteFromSignal(const char* data, std::uint32_t count);

constexpr char bell = 7, backspace = 8, lineFeed = 10, carriageReturn = 13;
constexpr int plainColumns = 80, plainRows = 25;

struct Screen {
  bool terminal = false;
  bool colours = false;  // false under NO_COLOR
  int columns = plainColumns;
  int rows = plainRows;
  int x = 1;  // the console's cursor, 1-based
  int y = 1;
  int shownAttribute = -1;  // what the terminal draws in; -1: nothing set yet
  // Plain form: the row under the cursor, written out when the cursor leaves it.
  char row[plainColumns];
  int rowLength = 0;
};

Screen screen;

// Bytes on their way to the host, sent in blocks. The screen is only shown:
// a host that does not take them (standard output closed, full, a pipe
// whose reader has gone) loses them, and the run goes on as it would with
// the text on the screen. After the first failure nothing more is sent.
struct Output {
  std::uint8_t data[512];
  std::uint32_t length = 0;
};

bool screenLost = false;

void flush(Output& out) {
  if (out.length > 0 && !screenLost && hostWrite(out.data, out.length) != 0) screenLost = true;
  out.length = 0;
}

void put(Output& out, const char* text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (out.length == sizeof out.data) flush(out);
    out.data[out.length++] = static_cast<std::uint8_t>(text[i]);
  }
}

void put(Output& out, const char* text) {
  put(out, text, std::strlen(text));
}

// Decimal digits of a small non-negative number; returns the count.
int decimal(int n, char* text) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && count < 8);
  for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  return count;
}

// SGR for an attribute: bright colours as 90-97, blink as 5.
int attributeSequence(std::uint8_t attribute, char* text) {
  int n = 0;
  auto add = [&](const char* s) {
    while (*s != '\0') text[n++] = *s++;
  };
  int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
  add("\x1b[0;");
  if ((attribute & 0x80) != 0) add("5;");
  text[n++] = fg < 8 ? '3' : '9';
  text[n++] = static_cast<char>('0' + cp437::ansiColour(fg));
  text[n++] = ';';
  text[n++] = '4';
  text[n++] = static_cast<char>('0' + cp437::ansiColour(bg));
  text[n++] = 'm';
  return n;
}

// Everything painted from here on (text, cleared and scrolled-in cells) is
// in textAttribute; the terminal fills erased cells in its current background.
void useAttribute(Output& out) {
  if (!screen.colours || screen.shownAttribute == textAttribute) return;
  char text[16];
  put(out, text, static_cast<std::size_t>(attributeSequence(textAttribute, text)));
  screen.shownAttribute = textAttribute;
}

void moveTo(Output& out, int x, int y) {
  char text[16] = "\x1b[";
  int n = 2;
  n += decimal(y, text + n);
  text[n++] = ';';
  n += decimal(x, text + n);
  text[n++] = 'H';
  put(out, text, static_cast<std::size_t>(n));
}

void moveToColumn(Output& out, int x) {
  char text[16] = "\x1b[";
  int n = 2;
  n += decimal(x, text + n);
  text[n++] = 'G';
  put(out, text, static_cast<std::size_t>(n));
}

// Bytes that are not ASCII text (the control characters, which a PC
// screen shows as symbols, and 127 to 255) go out as the UTF-8 form of their
// code page 437 glyph, so that no byte of the text acts as a control on the
// terminal and every character takes one cell.
void putGlyph(Output& out, std::uint8_t c) {
  if (c >= 32 && c < 127) {
    char ascii = static_cast<char>(c);
    put(out, &ascii, 1);
    return;
  }
  char text[4];
  put(out, text, static_cast<std::size_t>(cp437::utf8(c, text)));
}

void nextRow() {
  if (screen.y < screen.rows) ++screen.y;
}

// Sent so that the terminal moves as the PC screen does: after the last
// column the cursor goes on at once (no pending wrap), and a lone LF keeps
// its column even where the tty turns LF into CR LF.
void showOnTerminal(Output& out, std::uint8_t c) {
  switch (c) {
    case bell:
      put(out, "\a");
      return;
    case backspace:
      if (screen.x > 1) {
        put(out, "\b");
        --screen.x;
      }
      return;
    case lineFeed:
      useAttribute(out);
      put(out, "\n");
      if (screen.x > 1) moveToColumn(out, screen.x);
      nextRow();
      return;
    case carriageReturn:
      put(out, "\r");
      screen.x = 1;
      return;
    default:
      useAttribute(out);
      putGlyph(out, c);
      if (++screen.x > screen.columns) {
        put(out, "\r\n");
        screen.x = 1;
        nextRow();
      }
  }
}

// Plain form: the text comes out as the screen would show it, row by row,
// with CR LF after each row the cursor leaves: a write after a backward move
// (CR, BS, gotoXY on the same row) overwrites the row, a forward move leaves
// blanks. A file cannot go back up: gotoXY to an earlier row ends the row
// written so far and goes on on a new line as that row. BEL shows nothing.

void clearRow() {
  std::memset(screen.row, ' ', sizeof screen.row);
  screen.rowLength = 0;
}

void endRow(Output& out) {
  put(out, screen.row, static_cast<std::size_t>(screen.rowLength));
  put(out, "\r\n");
  clearRow();
}

void showPlain(Output& out, std::uint8_t c) {
  switch (c) {
    case bell:
      return;
    case backspace:
      if (screen.x > 1) --screen.x;
      return;
    case lineFeed:
      endRow(out);
      nextRow();
      return;
    case carriageReturn:
      screen.x = 1;
      return;
    default:
      screen.row[screen.x - 1] = static_cast<char>(c);
      if (screen.x > screen.rowLength) screen.rowLength = screen.x;
      if (++screen.x > screen.columns) {
        endRow(out);
        screen.x = 1;
        nextRow();
      }
  }
}

void gotoPlain(Output& out, int x, int y) {
  if (y > screen.y) {
    endRow(out);
    for (int skipped = screen.y + 1; skipped < y; ++skipped) put(out, "\r\n");
  } else if (y < screen.y && screen.rowLength > 0) {
    endRow(out);
  }
  screen.x = x;
  screen.y = y;
}

// Break: the interrupt handler may only write prepared bytes: "^C" and a
// line end in textAttribute, then the terminal's own attributes again. Two
// buffers, so that the handler never sees one half rebuilt.

struct InterruptText {
  char text[2][48];
  volatile std::sig_atomic_t length[2] = {0, 0};
  volatile std::sig_atomic_t current = 0;
  int builtFor = -1;
  bool echoed = false;  // the terminal itself shows "^C" for the key
};

InterruptText interrupt;

void prepareInterruptText() {
  if (!screen.terminal || interrupt.builtFor == textAttribute) return;
  int next = 1 - interrupt.current;
  char* text = interrupt.text[next];
  int n = 0;
  if (screen.colours) n += attributeSequence(textAttribute, text);
  // With ECHOCTL the tty has already echoed "^C" at the key press (in the
  // attribute the terminal draws in); writing it again would show it twice.
  if (!interrupt.echoed) {
    text[n++] = '^';
    text[n++] = 'C';
  }
  text[n++] = '\r';
  text[n++] = '\n';
  if (screen.colours) {
    std::memcpy(text + n, "\x1b[0m", 4);
    n += 4;
  }
  interrupt.length[next] = n;
  std::atomic_signal_fence(std::memory_order_release);
  interrupt.current = next;
  interrupt.builtFor = textAttribute;
}

void onInterrupt() {
  int which = interrupt.current;
  std::atomic_signal_fence(std::memory_order_acquire);
  if (interrupt.length[which] > 0) {
    hostWriteFromSignal(interrupt.text[which], static_cast<std::uint32_t>(interrupt.length[which]));
  }
}

// The screen keeps what was written; only the terminal's attributes are put
// back for the shell, and the plain form's last row is written out.
void onExit() {
  Output out;
  if (screen.terminal) {
    if (screen.shownAttribute >= 0) put(out, "\x1b[0m");
  } else if (screen.rowLength > 0) {
    put(out, screen.row, static_cast<std::size_t>(screen.rowLength));
    clearRow();
  }
  flush(out);
}

std::uint16_t showText(TextFile&, const std::uint8_t* data, std::uint32_t count) {
  // Before anything is shown: a break may come as soon as it is.
  prepareInterruptText();
  Output out;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (screen.terminal) {
      showOnTerminal(out, data[i]);
    } else {
      showPlain(out, data[i]);
    }
  }
  flush(out);
  return 0;  // the Console's steps never fail
}

bool environmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

void startConsole() {
  screen = Screen{};
  screenLost = false;
  clearRow();
  textAttribute = 7;
  // A dumb terminal takes no control sequences: it gets the plain form.
  const char* term = std::getenv("TERM");
  screen.terminal = hostIsTerminal() && !(term != nullptr && std::strcmp(term, "dumb") == 0);
  if (screen.terminal) {
    // NO_COLOR counts when it is set and not empty.
    screen.colours = !environmentSet("NO_COLOR");
    int columns = 0, rows = 0;
    if (hostScreenSize(columns, rows) && columns > 0 && rows > 0) {
      screen.columns = columns;
      screen.rows = rows;
    }
    // The terminal cannot tell where its cursor is. Programs start in column
    // 1; the row matters to nothing that is sent, since LF scrolls there too.
    interrupt.echoed = hostEchoesInterrupt();
  }
  interrupt.builtFor = -1;
  prepareInterruptText();
  standardOutput.handOver = showText;
  standardOutput.passOn = true;
  setExitHook(onExit);
  setInterruptHook(onInterrupt);
}

void clearScreen() {
  prepareInterruptText();
  Output out;
  if (screen.terminal) {
    useAttribute(out);
    put(out, "\x1b[2J\x1b[H");
  } else if (screen.rowLength > 0) {
    endRow(out);
  }
  screen.x = 1;
  screen.y = 1;
  flush(out);
}

void setTextColor(int color) {
  auto c = static_cast<std::uint8_t>(color);
  if (c > 15) c = static_cast<std::uint8_t>(c % 16 + 128);
  textAttribute = static_cast<std::uint8_t>((textAttribute & 0x70) | (c & 0x8F));
  prepareInterruptText();
}

void gotoXY(int x, int y) {
  prepareInterruptText();
  if (x < 1 || x > screen.columns || y < 1 || y > screen.rows) return;
  Output out;
  if (screen.terminal) {
    moveTo(out, x, y);
    screen.x = x;
    screen.y = y;
  } else {
    gotoPlain(out, x, y);
  }
  flush(out);
}

}  // namespace rt

#if defined(_WIN32)
#include "windows/console.inc"
#else
#include "posix/console.inc"
#endif

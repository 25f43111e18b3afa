/*
 * Turns characters, tabs, line ends and colour changes into ANSI text, plain text or an HTML page
 * on one stdio stream. Output begins with openScreen, which resets the state, and ends with
 * closeScreen, which finishes the last line or the page. In between, a colour change is only
 * stored; characters and the blanks of a tab go through putVisible, which wraps the line, brings
 * the colours up to date, encodes and counts the column. The field shown ties these steps
 * together: -1 means that no colours are open, and newLine returns it there.
 */
#include "screen.h"

#include "cp437/cp437.h"

namespace bbsview {

namespace {

// The VGA palette, for the HTML page.
constexpr std::string_view vgaColour[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

constexpr std::string_view pageHead1 =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>";
// Leaves the style element open: the rules of putColourRules go between this piece and pageHead3,
// which closes it.
constexpr std::string_view pageHead2 =
    "</title>\n"
    "<style>\n"
    "body { margin: 0; padding: 24px; background: #1c1c1c; }\n"
    ".screen { display: inline-block; margin: 0; padding: 12px 16px; background: #000000;\n"
    "  color: #aaaaaa; font: 16px/19px \"DejaVu Sans Mono\", \"Liberation Mono\", Consolas,\n"
    "  monospace; white-space: pre; width: 80ch; min-height: calc(25 * 19px); }\n"
    ".screen span { display: inline-block; }\n";
constexpr std::string_view pageHead3 =
    "</style>\n"
    "</head>\n"
    "<body>\n"
    // The parser drops a line end right after <pre>: this one, not the file's.
    "<pre class=\"screen\">\n";
constexpr std::string_view pageFoot =
    "</pre>\n"
    "</body>\n"
    "</html>\n";

void put(Screen& screen, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), screen.stream);
}

void putNumber(Screen& screen, int value) {
  char digits[12];
  int length = std::snprintf(digits, sizeof digits, "%d", value);
  put(screen, {digits, static_cast<std::size_t>(length)});
}

// One CSS rule a colour: .f0 to .f15 foreground, .b0 to .b15 background.
void putColourRules(Screen& screen) {
  for (int colour = 0; colour < 16; ++colour) {
    put(screen, ".f");
    putNumber(screen, colour);
    put(screen, " { color: ");
    put(screen, vgaColour[colour]);
    put(screen, "; } .b");
    putNumber(screen, colour);
    put(screen, " { background: ");
    put(screen, vgaColour[colour]);
    put(screen, "; }\n");
  }
}

// Text for HTML, with <, > and & as entities.
void putEscaped(Screen& screen, std::string_view text) {
  // Going byte by byte is enough for UTF-8, since the bytes of a longer character are all 0x80 or
  // above and cannot match these three.
  for (char c : text) {
    switch (c) {
      case '<':
        put(screen, "&lt;");
        break;
      case '>':
        put(screen, "&gt;");
        break;
      case '&':
        put(screen, "&amp;");
        break;
      default:
        put(screen, {&c, 1});
    }
  }
}

// Background digits 8 to F give the bright backgrounds (as with iCE
// colours), not blinking.
void putAnsiColours(Screen& screen, int attribute) {
  int foreground = attribute & 0x0F;
  int background = attribute >> 4;
  // The leading 0 resets earlier attributes, so each sequence stands alone. Attribute 0x1E gives
  // foreground 14 and background 1, hence the bases 90 and 40.
  put(screen, "\x1b[0;");
  putNumber(screen, (foreground < 8 ? 30 : 90) + cp437::ansiColour(foreground));
  put(screen, ";");
  putNumber(screen, (background < 8 ? 40 : 100) + cp437::ansiColour(background));
  put(screen, "m");
}

void putHtmlColours(Screen& screen, int attribute) {
  // Spans follow one another and never nest: the open one is closed first. Attribute 0x1E gives
  // the classes "f14 b1".
  if (screen.shown != -1) put(screen, "</span>");
  put(screen, "<span class=\"f");
  putNumber(screen, attribute & 0x0F);
  put(screen, " b");
  putNumber(screen, attribute >> 4);
  put(screen, "\">");
}

// Brings the output's colours to the wanted ones before a character.
void showAttribute(Screen& screen) {
  // An attribute is 0 to 255, so -1 never equals it and the first character of a line always
  // writes its colours.
  if (screen.shown == screen.attribute) return;
  if (screen.output == Output::ansi) putAnsiColours(screen, screen.attribute);
  if (screen.output == Output::html) putHtmlColours(screen, screen.attribute);
  screen.shown = screen.attribute;
}

// Ends the colours of the current line, so that none spills past its end.
void endLineColours(Screen& screen) {
  if (screen.shown == -1) return;
  if (screen.output == Output::ansi) put(screen, "\x1b[0m");
  if (screen.output == Output::html) put(screen, "</span>");
  screen.shown = -1;
}

void putVisible(Screen& screen, char32_t character) {
  // The wrap waits for the 81st character, so a line of exactly 80 followed by its own line end
  // gives one line end, not two. It must come before showAttribute, because newLine ends the
  // colours.
  if (screen.column == screenColumns) newLine(screen);
  showAttribute(screen);
  char bytes[4];
  int length = cp437::encodeUtf8(character, bytes);
  if (screen.output == Output::html) {
    putEscaped(screen, {bytes, static_cast<std::size_t>(length)});
  } else {
    put(screen, {bytes, static_cast<std::size_t>(length)});
  }
  ++screen.column;
}

}  // namespace

void openScreen(Screen& screen, Output output, std::FILE* stream, std::string_view title) {
  screen = Screen{};
  screen.output = output;
  screen.stream = stream;
  if (output != Output::html) return;
  put(screen, pageHead1);
  putEscaped(screen, title);
  put(screen, pageHead2);
  putColourRules(screen);
  put(screen, pageHead3);
}

void setAttribute(Screen& screen, std::uint8_t attribute) {
  screen.attribute = attribute;
}

void putCharacter(Screen& screen, std::uint8_t byte) {
  putVisible(screen, cp437::character(byte));
}

void putTab(Screen& screen) {
  if (screen.column == screenColumns) newLine(screen);
  // Writes at least one blank: from column 5 it writes three, from column 8 a full eight. The last
  // stop is column 80, so a tab does not wrap midway.
  do {
    putVisible(screen, U' ');
  } while (screen.column % tabWidth != 0);
}

void newLine(Screen& screen) {
  // Only the output's colours end here; the stored attribute stays and applies again on the next
  // line.
  endLineColours(screen);
  put(screen, "\n");
  screen.column = 0;
}

void closeScreen(Screen& screen) {
  if (screen.output == Output::html) {
    endLineColours(screen);
    put(screen, pageFoot);
    return;
  }
  // Column 0 means the last line has already ended, or nothing was written, so no empty line is
  // added.
  if (screen.column != 0) newLine(screen);
}

}  // namespace bbsview

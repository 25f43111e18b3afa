// The screen a display file is shown on: 80 columns of code page 437
// characters in the PC's 16 colours, written as ANSI terminal text, as plain
// text, or as an HTML page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace bbsview {

enum class Output : std::uint8_t {
  ansi,   // UTF-8 text with SGR colour sequences
  plain,  // UTF-8 text, no colours
  html,   // a standalone HTML page
};

inline constexpr int screenColumns = 80;
inline constexpr int tabWidth = 8;
inline constexpr std::uint8_t startAttribute = 0x07;  // light grey on black

struct Screen {
  Output output = Output::ansi;
  std::FILE* stream = nullptr;
  // Colours for the next character: background in bits 4-7, foreground in
  // bits 0-3. Set by the codes, written out only when a character needs it.
  std::uint8_t attribute = startAttribute;
  int shown = -1;  // the attribute in effect on the output, -1 at a line start
  int column = 0;  // characters on the current line
};

// Starts the output; an HTML page gets its head, with title as its title.
void openScreen(Screen& screen, Output output, std::FILE* stream, std::string_view title);

void setAttribute(Screen& screen, std::uint8_t attribute);

// One byte shown as its code page 437 character; after 80 columns the line
// goes on at the start of the next one, as on the screen.
void putCharacter(Screen& screen, std::uint8_t byte);

// Blanks up to the next tab stop (every 8 columns).
void putTab(Screen& screen);

void newLine(Screen& screen);

// Ends the output: the colours reset, a last line end on a terminal, the
// closing tags of an HTML page.
void closeScreen(Screen& screen);

}  // namespace bbsview

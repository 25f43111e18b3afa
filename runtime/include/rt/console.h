// The console: the PC colour text screen as quorvel uses it, driven on
// whatever the process's standard output is.
//
// On a terminal the screen is drawn with ANSI control sequences; on a file
// or a pipe the text is laid out as the screen would show it, with no
// control sequences at all. NO_COLOR in the environment drops the colours.
// startConsole takes over standardOutput, which then counts as a character
// device: each write is shown at once. The screen is only shown: when
// standard output does not take the text (closed, full, a broken pipe), the
// text is lost and no write on standardOutput fails for it.
#pragma once

#include <cstdint>

namespace rt {

// Bits 0-3 foreground, 4-6 background, 7 blink. Light grey on black at start.
extern std::uint8_t textAttribute;

void startConsole();
void clearScreen();
void setTextColor(int color);
void gotoXY(int x, int y);

}  // namespace rt

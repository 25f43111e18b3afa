// Drives the console through one named scene, started by the console tests
// on a pseudo-terminal or with its output on a pipe.
#include <chrono>
#include <string_view>
#include <thread>

#include "rt/console.h"
#include "rt/program.h"
#include "rt/textfile.h"

namespace {

void write(std::string_view text) {
  rt::writeString(rt::standardOutput, text);
}

// Light grey on blue; foreground and blink change, the background stays.
void colours() {
  rt::textAttribute = 0x17;
  rt::clearScreen();
  rt::gotoXY(5, 3);
  rt::setTextColor(13);
  write("Ab");
  rt::setTextColor(16);
  write("C");
  rt::setTextColor(143);
  write("D");
}

// Every foreground on black, then every background under light grey.
void palette() {
  rt::clearScreen();
  for (int c = 0; c < 16; ++c) {
    rt::setTextColor(c);
    write("f");
  }
  rt::gotoXY(1, 2);
  for (int b = 0; b < 8; ++b) {
    rt::textAttribute = static_cast<std::uint8_t>(b << 4 | 7);
    write("b");
  }
}

// Attribute 0: black on black, the last one shown.
void blackOnBlack() {
  rt::textAttribute = 0;
  write("k");
}

void clearAfterWhite() {
  rt::setTextColor(15);
  rt::clearScreen();
  write("W");
}

// Each letter lands where the cursor is after a gotoXY that may be ignored.
void outside() {
  rt::clearScreen();
  rt::gotoXY(10, 5);
  rt::gotoXY(0, 7);
  write("X");
  rt::gotoXY(81, 7);
  write("Y");
  rt::gotoXY(10, 26);
  write("Z");
}

// 80 characters on the bottom row scroll once, in the attribute then in use.
void scroll() {
  rt::clearScreen();
  write("first");
  rt::gotoXY(1, 2);
  write("second");
  rt::gotoXY(1, 25);
  rt::textAttribute = 0x1E;
  write("0123456789012345678901234567890123456789012345678901234567890123456789012345678X");
  write("Z");
}

void controls() {
  rt::clearScreen();
  write("ab\bc\rX");  // BS and CR: "Xc"
  rt::gotoXY(1, 3);
  write("\bd\ae");  // BS in column 1 and BEL leave the cursor
  write("\nf");     // LF keeps the column
  rt::gotoXY(79, 6);
  write("ghij");  // wraps after column 80
  rt::gotoXY(78, 9);
  write("klm\rn");  // the cursor is in column 1 of row 10 after "m"
  rt::gotoXY(1, 12);
  write("\x82\x01\x7f\x1b[31m");  // code page 437 glyphs, no control sequence
}

void waitForInterrupt() {
  rt::setTextColor(14);
  rt::textAttribute |= 0x40;
  write("ready");
  std::this_thread::sleep_for(std::chrono::seconds(20));
}

void failure() {
  rt::setTextColor(12);
  write("abc");
  rt::RunError(201);
}

// Moves that a file can only show as a layout.
void layout() {
  rt::clearScreen();
  write("abc");
  rt::gotoXY(2, 1);
  write("X\rY\bZ\a");  // "ZXc"
  rt::gotoXY(6, 3);
  write("d");
  rt::writeLineEnd(rt::standardOutput);
  write("e\nf");
  rt::gotoXY(1, 2);
  write("g");
  rt::clearScreen();
  write("--------------------------------------------------------------------------------h");
}

}  // namespace

int main(int argc, char** argv) {
  rt::startRuntime(argc, argv);
  rt::startConsole();
  rt::ShortString argument = rt::programArgument(1);
  std::string_view scene = argument.view();
  if (scene == "colours") colours();
  if (scene == "palette") palette();
  if (scene == "clearwhite") clearAfterWhite();
  if (scene == "black") blackOnBlack();
  if (scene == "outside") outside();
  if (scene == "scroll") scroll();
  if (scene == "controls") controls();
  if (scene == "interrupt") waitForInterrupt();
  if (scene == "failure") failure();
  if (scene == "layout") layout();
  rt::halt(0);
}

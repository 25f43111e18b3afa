#include "display.h"

namespace bbsview {

namespace {

constexpr std::uint8_t endOfText = 26;

int hexValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A code that did not come to two digits is ordinary text.
void releaseHeld(DisplayReader& reader, Screen& screen) {
  for (int i = 0; i < reader.heldCount; ++i) {
    putCharacter(screen, static_cast<std::uint8_t>(reader.held[i]));
  }
  reader.heldCount = 0;
}

// Takes the byte into the code being read; false when it does not belong.
bool continueCode(DisplayReader& reader, Screen& screen, std::uint8_t byte) {
  if (reader.heldCount == 1 && byte == 'X') {
    reader.held[reader.heldCount++] = 'X';
    return true;
  }
  if (reader.heldCount >= 2 && hexValue(byte) >= 0) {
    if (reader.heldCount == 2) {
      reader.held[reader.heldCount++] = static_cast<char>(byte);
      return true;
    }
    int background = hexValue(static_cast<std::uint8_t>(reader.held[2]));
    setAttribute(screen, static_cast<std::uint8_t>(background << 4 | hexValue(byte)));
    reader.heldCount = 0;
    return true;
  }
  releaseHeld(reader, screen);
  return false;
}

}  // namespace

void readByte(DisplayReader& reader, Screen& screen, std::uint8_t byte) {
  if (reader.ended) return;
  if (reader.afterCr) {
    reader.afterCr = false;
    if (byte == '\n') return;
  }
  if (reader.heldCount != 0 && continueCode(reader, screen, byte)) return;
  switch (byte) {
    case '@':
      reader.held[reader.heldCount++] = '@';
      break;
    case '\r':
      reader.afterCr = true;
      newLine(screen);
      break;
    case '\n':  // a line end written on a host without CR
      newLine(screen);
      break;
    case '\t':
      putTab(screen);
      break;
    case '\f':  // clears the caller's screen: the file usually starts with one
    case '\a':  // rings the caller's bell
      break;
    case endOfText:
      reader.ended = true;
      break;
    default:
      putCharacter(screen, byte);
  }
}

void finishReading(DisplayReader& reader, Screen& screen) {
  if (!reader.ended) releaseHeld(reader, screen);
}

}  // namespace bbsview

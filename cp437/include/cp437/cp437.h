// The PC's colour text screen: the character it shows for each byte (code
// page 437), as Unicode and UTF-8, and how its colour numbers map to the
// ANSI terminal's.
#pragma once

#include <cstdint>

namespace cp437 {

// The character the PC screen shows for a byte: the video glyphs, also for
// the control codes 1 to 31 and 127 (byte 0 shows as a blank).
char32_t character(std::uint8_t byte);

// Writes the UTF-8 form of a character into out; returns its length, 1 to 4.
int encodeUtf8(char32_t c, char (&out)[4]);

// The UTF-8 form of the character the screen shows for a byte.
inline int utf8(std::uint8_t byte, char (&out)[4]) {
  return encodeUtf8(character(byte), out);
}

// The PC numbers the colours 0 to 7 blue-green-red (blue is 1, red is 4),
// ANSI red-green-blue (red is 1, blue is 4). Swapping the blue and red bits
// maps either order to the other.
constexpr int ansiColour(int pcColour) {
  constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return order[pcColour & 7];
}
constexpr int pcColour(int ansiColour) {
  return cp437::ansiColour(ansiColour);
}

}  // namespace cp437

// Code page 437, the character set of the PC's text screen, as Unicode and
// UTF-8.
#pragma once

#include <cstdint>

namespace bbsview {

// The character the PC screen shows for a byte: the video glyphs, also for
// the control codes 1 to 31 and 127 (byte 0 shows as a blank).
char32_t cp437Character(std::uint8_t byte);

// Writes the UTF-8 form of a character into out; returns its length, 1 to 4.
int encodeUtf8(char32_t c, char (&out)[4]);

}  // namespace bbsview

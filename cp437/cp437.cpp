#include "cp437/cp437.h"

namespace cp437 {

namespace {

// Bytes 1 to 31: the glyphs the screen shows for the control codes.
constexpr char16_t controlGlyphs[] = u"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";

// Bytes 128 to 255; the last one is the no-break space.
constexpr char16_t upperHalf[] =
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

static_assert(sizeof controlGlyphs / sizeof controlGlyphs[0] == 31 + 1);
static_assert(sizeof upperHalf / sizeof upperHalf[0] == 128 + 1);

// Either colour order maps to the other by the same table.
constexpr bool coloursSwapBack() {
  for (int c = 0; c < 8; ++c) {
    if (pcColour(ansiColour(c)) != c) return false;
  }
  return true;
}
static_assert(coloursSwapBack());

}  // namespace

char32_t character(std::uint8_t byte) {
  if (byte == 0) return U' ';
  if (byte < 32) return controlGlyphs[byte - 1];
  if (byte == 127) return U'⌂';
  if (byte < 128) return byte;
  return upperHalf[byte - 128];
}

int encodeUtf8(char32_t c, char (&out)[4]) {
  auto unit = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) {
    out[0] = unit(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = unit(0xC0 | c >> 6);
    out[1] = unit(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = unit(0xE0 | c >> 12);
    out[1] = unit(0x80 | (c >> 6 & 0x3F));
    out[2] = unit(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = unit(0xF0 | c >> 18);
  out[1] = unit(0x80 | (c >> 12 & 0x3F));
  out[2] = unit(0x80 | (c >> 6 & 0x3F));
  out[3] = unit(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace cp437

// Short strings: texts of 0 to 255 single-byte characters held in place.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt {

struct ShortString {
  std::uint8_t length = 0;
  char chars[255];

  std::string_view view() const { return {chars, length}; }
};

// A text stored into a short string keeps its first 255 characters.
[[nodiscard]] inline ShortString shortString(std::string_view text) {
  ShortString s;
  s.length = static_cast<std::uint8_t>(text.size() > 255 ? 255 : text.size());
  for (std::uint8_t i = 0; i < s.length; ++i) s.chars[i] = text[i];
  return s;
}

// Joining texts keeps the first 255 characters.
[[nodiscard]] inline ShortString concat(std::string_view a, std::string_view b) {
  ShortString s = shortString(a);
  for (char c : b) {
    if (s.length == 255) break;
    s.chars[s.length++] = c;
  }
  return s;
}

}  // namespace rt

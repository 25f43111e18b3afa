// The pieces of a check's line: texts, numbers, and what a file holds or is
// called, shown so that it cannot move the cursor.
#include "check/checkline.h"

#include <cstdio>

#include "rt/failurecause.h"
#include "rt/textfile.h"

namespace check {

void put(CheckLine& line, std::string_view text) {
  for (char c : text) {
    // Text that does not fit is dropped without notice, and the last byte of the array stays
    // unused.
    if (line.length + 1 >= sizeof line.text) return;
    line.text[line.length++] = c;
  }
}

void putNumber(CheckLine& line, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters and the terminator.
  char text[24];
  int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  put(line, {text, static_cast<std::size_t>(n)});
}

void putShown(CheckLine& line, std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes from 128 up would be negative and pass for control codes without
    // this cast.
    unsigned char u = static_cast<unsigned char>(c);
    char shown[5];
    if (u < 32) {
      shown[0] = '^';
      // Adding 64 gives the usual caret letter: byte 10 becomes ^J, byte 27 becomes ^[.
      shown[1] = static_cast<char>(u + 64);
      put(line, {shown, 2});
    } else if (u >= 127) {
      std::snprintf(shown, sizeof shown, "\\x%02X", u);
      put(line, {shown, 4});
    } else {
      put(line, {&c, 1});
    }
  }
}

void putQuoted(CheckLine& line, std::string_view text) {
  put(line, "\"");
  putShown(line, text);
  put(line, "\"");
}

void putFixed(CheckLine& line, double value, int decimals) {
  char text[352];
  int n = rt::formatFixed(value, decimals, text);
  put(line, {text, static_cast<std::size_t>(n)});
}

void putNames(CheckLine& line, std::string_view dosName) {
  char text[shownPathMax + 96];
  std::size_t n = rt::describeFile(dosName, 0, text, sizeof text);
  // The description goes through putShown because a name may itself hold control codes.
  putShown(line, {text, n});
}

}  // namespace check

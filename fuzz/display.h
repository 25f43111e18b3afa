// The pieces of quorvel's display file as its layout gives them, for the
// targets that compare whole display files.
#pragma once

#include <string>

#include "rt/textfile.h"

namespace fuzz {

inline std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}
inline std::string rules(std::size_t n) {
  return std::string(n, '\xCD');
}

inline std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? blanks(width - text.size()) + text : text;
}

inline const std::string displayHeader =
    "@X0E" + blanks(9) + "AREA" + blanks(17) + "DESCRIPTION" + blanks(17) + "FILES" + blanks(4) +
    "MEG" + blanks(2) + "\r\n" + "@X07" + blanks(9) + rules(4) + blanks(2) + rules(41) + blanks(2) +
    rules(5) + blanks(2) + rules(7) + "\r\n";

// Megabytes with one decimal, right-aligned in 5.
inline std::string megabytes(double value) {
  char text[400];
  int n = rt::formatFixed(value, 1, text);
  return rightAligned({text, static_cast<std::size_t>(n)}, 5);
}

// description: the 40 characters as shown.
inline std::string displayRow(long number, const std::string& description, long files, double mb) {
  return "@X0F" + rightAligned(std::to_string(number), 12) + "   @X0B" + description + "   @X0D" +
         rightAligned(std::to_string(files), 4) + "    " + megabytes(mb) + "\r\n";
}

inline std::string displayFooter(long files, double mb) {
  return "@X07" + blanks(58) + "@X07" + rules(5) + blanks(2) + rules(7) + "\r\n" + "@X07" +
         blanks(49) + "TOTALS:" + blanks(2) + "@X05" + rightAligned(std::to_string(files), 4) +
         "    " + megabytes(mb) + "@X0F@X0F";
}

}  // namespace fuzz

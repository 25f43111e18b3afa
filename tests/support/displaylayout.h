// The layout of quorvel's display file DIRSALL.BBS, written once for every
// test and fuzz target that compares whole display files: the two header
// lines, one row an area, the rule line and the totals line.
//
// The pieces take the counts and megabytes as the texts that are to appear
// (files right-aligned in filesWidth, megabytes with one decimal
// right-aligned in megabytesWidth); filesText makes the first from a number.
// Header only and without the runtime, so that the fuzz targets can use it.
#pragma once

#include <cstddef>
#include <string>

namespace displaylayout {

constexpr std::size_t numberWidth = 12;       // the area number, right-aligned
constexpr std::size_t descriptionWidth = 40;  // the description, blank-padded
constexpr std::size_t filesWidth = 4;
constexpr std::size_t megabytesWidth = 5;

inline std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

// The double rule of code page 437.
inline std::string rules(std::size_t n) {
  return std::string(n, '\xCD');
}

inline std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? blanks(width - text.size()) + text : text;
}

inline std::string filesText(long files) {
  return rightAligned(std::to_string(files), filesWidth);
}

inline const std::string header = "@X0E" + blanks(9) + "AREA" + blanks(17) + "DESCRIPTION" +
                                  blanks(17) + "FILES" + blanks(4) + "MEG" + blanks(2) + "\r\n" +
                                  "@X07" + blanks(9) + rules(4) + blanks(2) + rules(41) +
                                  blanks(2) + rules(5) + blanks(2) + rules(7) + "\r\n";

// A row: description as shown (padded here to its 40 characters).
inline std::string row(long number, std::string description, const std::string& files,
                       const std::string& megabytes) {
  description.resize(descriptionWidth, ' ');
  return "@X0F" + rightAligned(std::to_string(number), numberWidth) + blanks(3) + "@X0B" +
         description + blanks(3) + "@X0D" + files + blanks(4) + megabytes + "\r\n";
}

// The rule line and the totals line that end the file (no line end after it).
inline std::string footer(const std::string& files, const std::string& megabytes) {
  return "@X07" + blanks(58) + "@X07" + rules(5) + blanks(2) + rules(7) + "\r\n" + "@X07" +
         blanks(49) + "TOTALS:" + blanks(2) + "@X05" + files + blanks(4) + megabytes + "@X0F@X0F";
}

}  // namespace displaylayout

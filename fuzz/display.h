// The display file's pieces for the targets that compare whole display
// files: the layout from the tests' description, with the counts and
// megabytes given as numbers.
#pragma once

#include <string>

#include "displaylayout.h"
#include "rt/textfile.h"

namespace fuzz {

using displaylayout::blanks;

inline const std::string& displayHeader = displaylayout::header;

// Megabytes as the report writes them: one decimal.
inline std::string megabytes(double value) {
  char text[400];
  int n = rt::formatFixed(value, 1, text);
  return displaylayout::rightAligned({text, static_cast<std::size_t>(n)},
                                     displaylayout::megabytesWidth);
}

// description: the 40 characters as shown.
inline std::string displayRow(long number, const std::string& description, long files, double mb) {
  return displaylayout::row(number, description, displaylayout::filesText(files), megabytes(mb));
}

inline std::string displayFooter(long files, double mb) {
  return displaylayout::footer(displaylayout::filesText(files), megabytes(mb));
}

}  // namespace fuzz

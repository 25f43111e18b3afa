// One line of a check's output, built piece by piece in a fixed buffer. A
// piece that does not fit any more is cut off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace check {

// The longest host path that a check shows whole; a longer one is cut.
inline constexpr std::size_t shownPathMax = 1024;

struct CheckLine {
  char text[2048];
  std::size_t length = 0;
};

void put(CheckLine& line, std::string_view text);
void putNumber(CheckLine& line, std::int64_t value);
// A text from a file: control characters as ^X, bytes 127 and above as
// \xNN, so that it cannot move the cursor. putQuoted puts double quotes
// around it.
void putShown(CheckLine& line, std::string_view text);
void putQuoted(CheckLine& line, std::string_view text);
// The value with the given number of decimals, as the run's reports round it.
void putFixed(CheckLine& line, double value, int decimals);
// "DOSNAME (HOSTPATH)", or the DOS name alone when it resolves to no path,
// as the diagnostics on standard error name files.
void putNames(CheckLine& line, std::string_view dosName);

}  // namespace check

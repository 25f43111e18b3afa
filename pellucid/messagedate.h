// The date field of a stored message: the local time of the run in the
// FTS-0001 form "DD Mon YY  HH:MM:SS" (19 characters and a zero byte).
#pragma once

#include <ctime>

namespace pellucid {

inline constexpr int messageDateSize = 20;

// The time in the field's form, "25 Dec 26  19:30:00", and a zero byte.
// Fields out of their range are shown clamped, so that the text keeps its
// width.
void formatMessageDate(const std::tm& time, char (&field)[messageDateSize]);

// The local time of a moment; 01 Jan 80 00:00:00 for one that the host
// cannot convert (beyond its calendar).
std::tm localTimeOf(std::time_t time);

// The host's local time now.
std::tm hostLocalTime();

// The clock the notice is dated by: hostLocalTime. Tests set another to fix
// the time.
extern std::tm (*localClock)();

}  // namespace pellucid

/*
 * Turns a moment into the fixed-width date text of a stored message: localClock, by default, gets
 * the current local time through localTimeOf, and formatMessageDate writes such a time into the
 * caller's field.
 */
#include "messagedate.h"

namespace pellucid {

namespace {

constexpr char monthNames[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int clamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

// Needs a value from 0 to 99: 100 would put ":" in the tens place.
char* putTwoDigits(char* out, int value) {
  *out++ = static_cast<char>('0' + value / 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

}  // namespace

void formatMessageDate(const std::tm& time, char (&field)[messageDateSize]) {
  char* out = field;
  out = putTwoDigits(out, clamp(time.tm_mday, 1, 31));
  *out++ = ' ';
  const char* month = monthNames[clamp(time.tm_mon, 0, 11)];
  for (int i = 0; i < 3; ++i) *out++ = month[i];
  *out++ = ' ';
  // tm_year counts from 1900, so 126 gives 26; before 1900 the remainder is negative, and -1
  // becomes 99.
  int year = time.tm_year % 100;
  out = putTwoDigits(out, year < 0 ? year + 100 : year);
  *out++ = ' ';
  *out++ = ' ';
  out = putTwoDigits(out, clamp(time.tm_hour, 0, 23));
  *out++ = ':';
  out = putTwoDigits(out, clamp(time.tm_min, 0, 59));
  *out++ = ':';
  // A leap second, 60, is written as 59.
  out = putTwoDigits(out, clamp(time.tm_sec, 0, 59));
  *out = '\0';
}

std::tm localTimeOf(std::time_t time) {
  std::tm local{};
#ifdef _WIN32
  bool converted = localtime_s(&local, &time) == 0;
#else
  bool converted = localtime_r(&time, &local) != nullptr;
#endif
  // A time the host cannot convert: the earliest date of the DOS clock.
  if (!converted) {
    // Cleared again, since a failed conversion may have changed some fields; month 0 is already
    // January.
    local = std::tm{};
    local.tm_mday = 1;
    local.tm_year = 80;
  }
  return local;
}

std::tm hostLocalTime() {
  return localTimeOf(std::time(nullptr));
}

std::tm (*localClock)() = hostLocalTime;

}  // namespace pellucid

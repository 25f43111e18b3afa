// The notice's own parts, called directly: the date field from a fixed
// clock, the sending address and its setting, the INTL line and the text
// taken from the log.
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "faxnotice.h"
#include "messagedate.h"
#include "ownaddress.h"
#include "pellucidtest.h"

namespace {

using namespace pellucidtest;
using pellucid::OwnAddress;

// Takes calendar values and shifts them to what std::tm counts: years from 1900 and months from 0,
// so March 1995 becomes 95 and 2. Nothing is range-checked, which lets the cases below pass second
// 60 or a year before 1900. The weekday, day of the year and daylight flag stay 0.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// The field is filled with x first, so a byte that formatMessageDate leaves unwritten shows up in
// the result. The whole field is returned, not just the text up to the zero byte.
std::string dateField(const std::tm& time) {
  char field[pellucid::messageDateSize];
  std::memset(field, 'x', sizeof field);
  pellucid::formatMessageDate(time, field);
  return std::string(field, sizeof field);
}

// The year is written as its last two digits even when tm_year is negative: 1899 is -1 and must
// give 99. Second 60 is written as 59. Each result also goes through isMessageDate, the check
// other tests use on dates from the real clock.
TEST(MessageDate, FtsFormOfTheLocalTime) {
  struct Case {
    std::tm time;
    const char* text;  // 19 characters, then the zero byte
  };
  const Case cases[] = {
      {at(2026, 12, 25, 19, 30, 0), "25 Dec 26  19:30:00"},
      {at(1995, 3, 4, 9, 5, 7), "04 Mar 95  09:05:07"},
      {at(2000, 1, 1, 0, 0, 0), "01 Jan 00  00:00:00"},
      {at(1980, 1, 1, 0, 0, 0), "01 Jan 80  00:00:00"},
      {at(2099, 11, 30, 23, 59, 59), "30 Nov 99  23:59:59"},
      {at(2016, 12, 31, 23, 59, 60), "31 Dec 16  23:59:59"},  // a leap second
      {at(1899, 12, 31, 23, 59, 59), "31 Dec 99  23:59:59"},  // before 1900: tm_year < 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dateField(c.time), std::string(c.text) + '\0');
    EXPECT_TRUE(isMessageDate(dateField(c.time))) << c.text;
  }
}

// Where the host cannot convert the time, the result must be the start of 1980, not an unset
// std::tm.
TEST(MessageDate, TimeBeyondTheHostsCalendar) {
#ifdef _WIN32
  GTEST_SKIP() << "the C run-time may take an unconvertible time for an invalid argument";
#endif
  std::tm local = pellucid::localTimeOf(std::numeric_limits<std::time_t>::max());
  // 80 is the year of that substitute date. A host that does convert its largest time gets another
  // year (a 32-bit time ends in 2038, which is 138), and then there is nothing to test.
  if (local.tm_year != 80) GTEST_SKIP() << "this host converts the largest time";
  EXPECT_EQ(dateField(local), std::string("01 Jan 80  00:00:00") + '\0');
}

std::tm fixedClock() {
  return at(1995, 3, 14, 14, 2, 9);
}

// Fields not set here stay zero. The destination 250/10 and attribute 257 must agree with the
// expected header and INTL lines below.
pellucid::NoticeConfig configFor(std::uint16_t zone) {
  pellucid::NoticeConfig config{};
  std::memcpy(config.recipient, field("Sysop", 36).data(), 36);
  config.zone = zone;
  config.destNet = 250;
  config.destNode = 10;
  config.attribute = 257;
  return config;
}

TEST(MessageDate, HeaderIsDatedByTheClock) {
  auto* saved = pellucid::localClock;
  // localClock is shared by the whole program, so it is put back right after the one call and
  // before any check.
  pellucid::localClock = fixedClock;
  pellucid::StoredMessageHeader header = pellucid::buildHeader(configFor(2), {2, 2400, 10});
  pellucid::localClock = saved;
  // The struct is compared byte for byte, so its layout, padding included, has to be that of the
  // stored header.
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  std::string expected = expectedHeader(field("Sysop", 36), {250, 10, 257});
  // The 20 bytes are the 19 characters of the date and the literal's own ending zero.
  putBytes(expected, 144, std::string("14 Mar 95  14:02:09", 20));
  putWord(expected, 168, 10);    // origNode
  putWord(expected, 172, 2400);  // origNet
  EXPECT_BYTES(expected, bytes);
}

// Net and node may be 0 but the zone may not, and each part ends at 65535. Signs, blanks and
// anything after the node are refused.
TEST(OwnAddressSetting, AcceptsZoneNetNodeOnly) {
  struct Case {
    const char* text;
    bool valid;
    OwnAddress address;
  };
  const Case cases[] = {
      {"2:2400/10", true, {2, 2400, 10}},
      {"1:0/0", true, {1, 0, 0}},
      {"65535:65535/65535", true, {65535, 65535, 65535}},
      {"0:1/2", false, {}},      // there is no zone 0
      {"2:65536/1", false, {}},  // beyond 16 bits
      {"2:1/2.3", false, {}},    // a point: the notice comes from a node
      {"2:1/2@fidonet", false, {}},
      {"1/2", false, {}},
      {"2:1/", false, {}},
      {":1/2", false, {}},
      {" 2:1/2", false, {}},
      {"2:1/2 ", false, {}},
      {"+2:1/2", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // Starting from 7:7/7, which no valid case uses, shows that an accepted address was really
    // stored.
    OwnAddress got{7, 7, 7};
    EXPECT_EQ(pellucid::parseOwnAddress(c.text, got), c.valid) << c.text;
    // After a refusal only the return value is checked; what is left in the address is not pinned
    // down.
    if (!c.valid) continue;
    EXPECT_EQ(got.zone, c.address.zone) << c.text;
    EXPECT_EQ(got.net, c.address.net) << c.text;
    EXPECT_EQ(got.node, c.address.node) << c.text;
  }
}

// A line is due only when both zones are nonzero and differ. The destination comes first, then the
// sender.
TEST(IntlLine, OnlyForAnotherKnownZone) {
  struct Case {
    std::uint16_t destinationZone;
    OwnAddress own;
    const char* line;  // nullptr: none
  };
  const Case cases[] = {
      {1, {2, 2400, 10}, "\x01INTL 1:250/10 2:2400/10"},
      {3, {65535, 0, 0}, "\x01INTL 3:250/10 65535:0/0"},
      {2, {2, 2400, 10}, nullptr},  // the same zone: the mail processor's own
      {0, {2, 2400, 10}, nullptr},  // no zone given
      {1, {0, 1, 2}, nullptr},      // no own zone known
  };
  for (const Case& c : cases) {
    pellucid::NoticeConfig config = configFor(c.destinationZone);
    EXPECT_EQ(pellucid::needsIntlLine(config, c.own), c.line != nullptr) << c.destinationZone;
    if (c.line != nullptr) {
      // The view points into a temporary, so it is copied to a string within the same expression.
      EXPECT_EQ(std::string(pellucid::intlLine(config, c.own).view()), c.line);
    }
  }
}

TEST(PlainText, KludgeMarkAndZeroByteOnly) {
  std::string every;
  // Bytes 0 to 254 make 255 characters, the most a ShortString holds. Each byte stands at the
  // index of its own value, so positions 0 and 1 are the two that change.
  for (int b = 0; b < 255; ++b) every += static_cast<char>(b);
  std::string expected = every;
  expected[0] = ' ';
  expected[1] = '@';
  rt::ShortString line = rt::shortString(every);
  EXPECT_EQ(std::string(pellucid::plainText(line).view()), expected);
}

}  // namespace

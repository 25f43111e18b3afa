// The block scans of the text-reading layer against plain loops, on random
// text with the characters that matter mixed in, at every alignment and
// length, so that each host's variant (SSE2, NEON, or 64-bit words in
// either byte order) is checked where it is built.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "textscan.h"

namespace {

using rt::scan::findAny;
using rt::scan::findAtMost;
using rt::scan::findLineFeed;

TEST(TextScan, AgreesWithPlainLoops) {
  std::mt19937 random(15);
  std::uint8_t buffer[512];
  constexpr std::uint8_t special[] = {10, 13, 26, 9, 0, 27, 255, 128};
  for (int round = 0; round < 20000; ++round) {
    unsigned density = random() % 8;
    for (std::uint8_t& b : buffer) {
      b = random() % 64 < density ? special[random() % 8]
                                  : static_cast<std::uint8_t>(32 + random() % 224);
    }
    std::size_t from = 1 + random() % 200;
    std::size_t to = from + random() % 300;
    if (to > sizeof buffer) to = sizeof buffer;
    const std::uint8_t* p = buffer + from;
    const std::uint8_t* e = buffer + to;
    const std::uint8_t* limit = buffer + sizeof buffer;

    const std::uint8_t* r = p;
    while (r < e && *r != 13 && *r != 26 && *r != 10) ++r;
    ASSERT_EQ(findAny(p, e, limit, 13, 26, 10), r) << round;
    r = p;
    while (r < e && *r != 13 && *r != 26) ++r;
    ASSERT_EQ(findAny(p, e, limit, 13, 26, 13), r) << round;
    r = p;
    while (r<e&& * r> 26) ++r;
    ASSERT_EQ(findAtMost(p, e, limit, 26), r) << round;
    for (bool afterCr : {false, true}) {
      r = p;
      while (r < e && !(*r == 10 && (r[-1] == 13) == afterCr)) ++r;
      ASSERT_EQ(findLineFeed(p, e, afterCr), r) << round << " afterCr " << afterCr;
    }
  }
}

// A scan that may load up to the end of its array finds nothing beyond the
// end it was given, and is exact at the array's last bytes.
TEST(TextScan, StopsAtTheGivenEnd) {
  std::uint8_t buffer[100];
  for (std::uint8_t& b : buffer) b = 'x';
  buffer[60] = 13;
  buffer[99] = 26;
  for (std::size_t end = 0; end <= 100; ++end) {
    const std::uint8_t* e = buffer + end;
    const std::uint8_t* expected = end > 60 ? buffer + 60 : e;
    EXPECT_EQ(findAny(buffer, e, buffer + 100, 13, 26, 13), expected) << end;
    EXPECT_EQ(findAtMost(buffer, e, buffer + 100, 26), expected) << end;
    EXPECT_EQ(findAtMost(buffer + 61, e < buffer + 61 ? buffer + 61 : e, buffer + 100, 26),
              end == 100 ? buffer + 99 : (end > 61 ? e : buffer + 61))
        << end;
  }
}

}  // namespace

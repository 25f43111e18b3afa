// The lines of a file list that lie whole in the read window, counted
// where they lie (rt::takeWholeLines) with what the report's reads one by
// one would give them: the number of entries and the sum of their sizes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif
// (The C library's header is written for C, which clang does not take in
// C++: a clang build asks through __builtin_cpu_supports.)
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__clang__) && \
    __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif

#include "rt/textfile.h"

namespace quorvel::listlines {

// The sizes of the entries taken in one window, digit by digit: each size's
// digits, right-aligned in a 64-bit word (the last digit in the highest
// byte), are added in 16-bit lanes, one lane a byte. A window holds fewer
// than 4,096 entries (an entry with a size takes at least 17 characters), so
// no lane goes past 9 * 4,096, and the sizes' sum is the lanes weighed by
// their powers of ten.
struct DigitSums {
#if defined(__SSE2__) && defined(__x86_64__)
  __m128i lanes = _mm_setzero_si128();

  void add(std::uint64_t digits) {
    __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(digits));
    lanes = _mm_add_epi16(lanes, _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
  }
  std::uint64_t lane(int k) const {
    std::uint16_t all[8];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(all), lanes);
    return all[k];
  }
#else
  std::uint64_t even = 0;  // bytes 0, 2, 4, 6
  std::uint64_t odd = 0;   // bytes 1, 3, 5, 7

  void add(std::uint64_t digits) {
    constexpr std::uint64_t mask = 0x00FF00FF00FF00FFu;
    even += digits & mask;
    odd += (digits >> 8) & mask;
  }
  std::uint64_t lane(int k) const {
    return ((k % 2 == 0 ? even : odd) >> (16 * (k / 2))) & 0xFFFF;
  }
#endif
  // Byte k holds the digits of 10^(7 - k).
  std::uint64_t total() const {
    std::uint64_t sum = 0;
    for (int k = 0; k < 8; ++k) sum = sum * 10 + lane(k);
    return sum;
  }
};

// Whether a line lies whole in the window and counts as the reads one by one
// would count it: a blank-led line counts nothing; an entry needs a plain
// number after the name column: at most seven blanks, one to eight digits
// and a character of 32 or less, which readInteger reads as that number.
// Adds the entry's digits to sums. No byte is read past the 16 after the
// line's CR (takeWholeLines): the blanks and digits end at the CR at the
// latest.
inline bool takeLine(const std::uint8_t* line, std::uint32_t length, std::int32_t& files,
                     DigitSums& sums) {
  if (line[0] == ' ') return true;
  if constexpr (std::endian::native == std::endian::little) {
    // In a line too short for a name column the number is looked for at
    // its CR, where there is none.
    const std::uint8_t* p = line + (length < 14 ? length : 14);
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    // The top bit keeps the count of zeros below 64 (and the blanks at
    // seven), so that no test of a zero word comes before the count.
    unsigned blanks =
        static_cast<unsigned>(std::countr_zero((w ^ 0x2020202020202020u) | 1ull << 63)) / 8;
    std::memcpy(&w, p + blanks, 8);  // the eight bytes from the token on
    // Each byte less '0': a digit is a byte below 10. A byte below '0'
    // borrows from the bytes after it, and one of 10 or more carries into
    // them below, but every byte up to the first that is no digit is exact.
    std::uint64_t t = w - 0x3030303030303030u;
    std::uint64_t notDigit = ((t + 0x7676767676767676u) | t) & 0x8080808080808080u;
    // 8 * digits: the flag of byte k at bit 8k, and one at bit 63 for eight.
    unsigned digitBits =
        (static_cast<unsigned>(std::countr_zero(notDigit >> 7 | 1ull << 63)) + 1) & ~7u;
    if (digitBits == 0 || p[blanks + digitBits / 8] > 32) return false;
    ++files;
    sums.add(t << ((64 - digitBits) & 63));  // the digits right-aligned
    return true;
  } else {
    (void)length;
    (void)files;
    (void)sums;
    return false;
  }
}

// As takeLine, for a total past 2^52: each size added to it one by one.
inline bool takeLineSlowly(const std::uint8_t* line, std::uint32_t length, std::int32_t& files,
                           double& bytes) {
  if (line[0] == ' ') return true;
  if (length < 14) return false;  // the name column would run into the next line
  rt::PlainNumber size = rt::plainNumberAt(line + 14);
  if (size.length == 0) return false;
  ++files;
  bytes += size.value;
  return true;
}

// What the lines taken from one window count.
struct WindowCount {
  std::int32_t files = 0;
  std::uint64_t bytes = 0;  // the sum of the sizes
};

// The lines from the position on, up to the first that the reads one by one
// must take (see takeLine). Fewer than 4,096 entries, of 99,999,999 bytes
// at most each: the sum is exact.
//
// Built twice, below, each time with the walk (takeWholeLines) and takeLine
// inside: otherwise both builds call one shared walk, built for no
// processor in particular. Clang flattens from this function, GCC from the
// two that take it in.
[[gnu::always_inline, gnu::flatten]] inline WindowCount countLines(rt::TextFile& list) {
  WindowCount count;
  DigitSums sums;
  rt::takeWholeLines(list, [&count, &sums](const std::uint8_t* line, std::uint32_t length) {
    return takeLine(line, length, count.files, sums);
  });
  count.bytes = sums.total();
  return count;
}

[[gnu::noinline, gnu::flatten]] inline WindowCount countPlain(rt::TextFile& list) {
  return countLines(list);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__BMI2__)
#define QUORVEL_COUNT_BMI 1
// The same for a processor with BMI1 and BMI2 (every x86-64 of the last ten
// years): a count of trailing zeros that is 64 for no bit at all, one
// instruction to clear a word's lowest bit, shifts by any register.
__attribute__((target("bmi,bmi2"), noinline, flatten)) inline WindowCount countBmi(
    rt::TextFile& list) {
  return countLines(list);
}
#endif

inline WindowCount countWindow(rt::TextFile& list) {
#if defined(QUORVEL_COUNT_BMI)
#if defined(CPU_FEATURE_ACTIVE)
  // What the C library found at its start (libgcc's own probe would ask
  // the processor again at every start).
  static const bool bmi = CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2);
#else
  static const bool bmi = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#endif
  if (bmi) return countBmi(list);
#endif
  return countPlain(list);
}

// As countWindow, with each size added to bytes one by one (a total past
// 2^52, where a sum of sizes added at once may round otherwise).
inline std::int32_t countWindowOneByOne(rt::TextFile& list, double& bytes) {
  std::int32_t files = 0;
  rt::takeWholeLines(list, [&files, &bytes](const std::uint8_t* line, std::uint32_t length) {
    return takeLineSlowly(line, length, files, bytes);
  });
  return files;
}

}  // namespace quorvel::listlines

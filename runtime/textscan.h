// Block scans of the text-reading layer: the first character of a set in a
// run of text, some bytes at a time. SSE2 (x86-64) and NEON (little-endian
// arm64) take 16 bytes a step; every other host takes 8 bytes of a 64-bit
// word, in either byte order. The lanes of a step become one bit group per
// byte (Bits), lowest address first.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define RT_SCAN_SSE2 1
#elif defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <arm_neon.h>
#define RT_SCAN_NEON 1
#endif

namespace rt::scan {

#if defined(RT_SCAN_SSE2)

inline constexpr std::uint32_t step = 16;
using Vector = __m128i;
inline Vector load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline Vector equal(Vector v, std::uint8_t c) {
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c)));
}
inline Vector atMost(Vector v, std::uint8_t c) {
  return _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(static_cast<char>(c))), v);
}
inline Vector either(Vector a, Vector b) {
  return _mm_or_si128(a, b);
}
inline Vector both(Vector a, Vector b) {
  return _mm_and_si128(a, b);
}
inline Vector butNot(Vector a, Vector b) {
  return _mm_andnot_si128(b, a);
}
// One bit per byte.
inline std::uint64_t bits(Vector v) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
}
inline std::uint32_t firstIndex(std::uint64_t b) {
  return static_cast<std::uint32_t>(std::countr_zero(b));
}
inline std::uint64_t keepFirst(std::uint64_t b, std::uint32_t n) {
  return b & ((std::uint64_t{1} << n) - 1);
}

#elif defined(RT_SCAN_NEON)

inline constexpr std::uint32_t step = 16;
using Vector = uint8x16_t;
inline Vector load(const std::uint8_t* p) {
  return vld1q_u8(p);
}
inline Vector equal(Vector v, std::uint8_t c) {
  return vceqq_u8(v, vdupq_n_u8(c));
}
inline Vector atMost(Vector v, std::uint8_t c) {
  return vcleq_u8(v, vdupq_n_u8(c));
}
inline Vector either(Vector a, Vector b) {
  return vorrq_u8(a, b);
}
inline Vector both(Vector a, Vector b) {
  return vandq_u8(a, b);
}
inline Vector butNot(Vector a, Vector b) {
  return vbicq_u8(a, b);
}
// Four bits per byte: the lanes narrowed by a shift of four.
inline std::uint64_t bits(Vector v) {
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(v), 4)), 0);
}
inline std::uint32_t firstIndex(std::uint64_t b) {
  return static_cast<std::uint32_t>(std::countr_zero(b)) / 4;
}
inline std::uint64_t keepFirst(std::uint64_t b, std::uint32_t n) {
  return b & ((std::uint64_t{1} << (4 * n)) - 1);
}

#else

// A 64-bit word of 8 bytes; a match is the high bit of its byte. The test
// for a zero byte is exact (no carry crosses a byte), so the flags are right
// in any byte order, and the first byte is the lowest one in memory.
inline constexpr std::uint32_t step = 8;
using Vector = std::uint64_t;
inline constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Fu;
inline Vector load(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
inline Vector equal(Vector v, std::uint8_t c) {
  std::uint64_t x = v ^ (0x0101010101010101u * c);
  return ~(((x & lows) + lows) | x | lows);
}
// Bytes below 128 whose low seven bits, less c + 1, borrow: exact, since
// every byte of v | highs is at least 128 and no borrow leaves its byte.
inline Vector atMost(Vector v, std::uint8_t c) {
  constexpr std::uint64_t highs = ~lows;
  std::uint64_t t = (v | highs) - 0x0101010101010101u * (c + 1u);
  return ~t & ~v & highs;
}
inline Vector either(Vector a, Vector b) {
  return a | b;
}
inline Vector both(Vector a, Vector b) {
  return a & b;
}
inline Vector butNot(Vector a, Vector b) {
  return a & ~b;
}
inline std::uint64_t bits(Vector v) {
  return v;
}
inline std::uint32_t firstIndex(std::uint64_t b) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::uint32_t>(std::countr_zero(b)) / 8;
  } else {
    return static_cast<std::uint32_t>(std::countl_zero(b)) / 8;
  }
}
inline std::uint64_t keepFirst(std::uint64_t b, std::uint32_t n) {
  if (n >= 8) return b;
  if constexpr (std::endian::native == std::endian::little) {
    return b & ((std::uint64_t{1} << (8 * n)) - 1);
  } else {
    return b & ~(~std::uint64_t{0} >> (8 * n));
  }
}

#endif

// The first byte of [p, e) that is a, b or c, or e. Bytes from e up to
// limit may be loaded (they must lie in the same array) but never count.
inline const std::uint8_t* findAny(const std::uint8_t* p, const std::uint8_t* e,
                                   const std::uint8_t* limit, std::uint8_t a, std::uint8_t b,
                                   std::uint8_t c) {
  while (p < e && limit - p >= static_cast<std::ptrdiff_t>(step)) {
    Vector v = load(p);
    std::uint64_t hits = bits(either(either(equal(v, a), equal(v, b)), equal(v, c)));
    std::ptrdiff_t left = e - p;
    if (left < static_cast<std::ptrdiff_t>(step)) {
      hits = keepFirst(hits, static_cast<std::uint32_t>(left));
    }
    if (hits != 0) return p + firstIndex(hits);
    p += step;
  }
  while (p < e && *p != a && *p != b && *p != c) ++p;
  return p < e ? p : e;
}

// The first byte of [p, e) that is c or less, or e; loads as findAny. With
// SSE2 the first 64 bytes are taken in one step, so that the end of a line
// of usual length is found without a branch on that length.
inline const std::uint8_t* findAtMost(const std::uint8_t* p, const std::uint8_t* e,
                                      const std::uint8_t* limit, std::uint8_t c) {
#if defined(RT_SCAN_SSE2)
  if (limit - p >= 64) {
    auto hitsAt = [p, c](int k) { return bits(atMost(load(p + 16 * k), c)) << (16 * k); };
    std::uint64_t hits = hitsAt(0) | hitsAt(1) | hitsAt(2) | hitsAt(3);
    std::ptrdiff_t left = e - p;
    if (left < 64) hits &= (std::uint64_t{1} << (left < 0 ? 0 : left)) - 1;
    if (hits != 0) return p + std::countr_zero(hits);
    if (left <= 64) return e < p ? p : e;
    p += 64;
  }
#endif
  while (p < e && limit - p >= static_cast<std::ptrdiff_t>(step)) {
    std::uint64_t hits = bits(atMost(load(p), c));
    std::ptrdiff_t left = e - p;
    if (left < static_cast<std::ptrdiff_t>(step)) {
      hits = keepFirst(hits, static_cast<std::uint32_t>(left));
    }
    if (hits != 0) return p + firstIndex(hits);
    p += step;
  }
  while (p < e && c < *p) ++p;
  return p < e ? p : e;
}

template <bool afterCr>
inline const std::uint8_t* findLineFeedOf(const std::uint8_t* p, const std::uint8_t* e) {
  constexpr std::uint8_t cr = 13, lf = 10;
  auto matches = [](const std::uint8_t* at) {
    Vector lfs = equal(load(at), lf);
    Vector crs = equal(load(at - 1), cr);
    if constexpr (afterCr) {
      return both(lfs, crs);
    } else {
      return butNot(lfs, crs);
    }
  };
  // Most windows hold no such LF at all: four steps to a test.
  constexpr std::ptrdiff_t block = 4 * static_cast<std::ptrdiff_t>(step);
  while (e - p >= block) {
    Vector any = either(either(matches(p), matches(p + step)),
                        either(matches(p + 2 * step), matches(p + 3 * step)));
    if (bits(any) != 0) break;
    p += block;
  }
  while (e - p >= static_cast<std::ptrdiff_t>(step)) {
    std::uint64_t hits = bits(matches(p));
    if (hits != 0) return p + firstIndex(hits);
    p += step;
  }
  for (; p < e; ++p) {
    if (*p == lf && (p[-1] == cr) == afterCr) return p;
  }
  return e;
}

// The first LF of [p, e) that follows a CR (afterCr) or that does not, or e.
// The byte before p must lie in the same array as p.
inline const std::uint8_t* findLineFeed(const std::uint8_t* p, const std::uint8_t* e,
                                        bool afterCr) {
  return afterCr ? findLineFeedOf<true>(p, e) : findLineFeedOf<false>(p, e);
}

}  // namespace rt::scan

// Reading text files: lines, characters and whole numbers.
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>

#include "textbuffer.h"

namespace rt {

namespace {

constexpr int cr = 13;
constexpr int lf = 10;
constexpr int eof = 26;

// A read may go on: no code pending, and the file open for reading.
bool readable(TextFile& file) {
  if (pendingError != 0) return false;
  if (file.mode != FileMode::reading) {
    setError(err::notOpenForReading);
    return false;
  }
  return true;
}

// The first CR or 26 in [p, e), or e. A line end is searched for in every
// line that is skipped, so this is the hot loop: sixteen bytes at a time
// where the host has SSE2, eight otherwise. Bytes from e up to bufferEnd may
// be loaded (they lie inside the buffer) but never count.
const std::uint8_t* findLineStop(const std::uint8_t* p, const std::uint8_t* e,
                                 const std::uint8_t* bufferEnd) {
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8(cr);
  const __m128i eofs = _mm_set1_epi8(eof);
  while (p < e) {
    if (bufferEnd - p < 16) break;
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, crs), _mm_cmpeq_epi8(v, eofs))));
    if (e - p < 16) hits &= (1u << (e - p)) - 1;
    if (hits != 0) return p + std::countr_zero(hits);
    p += 16;
  }
#else
  (void)bufferEnd;
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  while (e - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    // The first byte in memory goes to the low end of the word, as on a
    // little-endian host: a borrow can flag a byte above a true match but
    // never below it, so the lowest flagged byte is the first match.
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    std::uint64_t a = w ^ (ones * cr);
    std::uint64_t b = w ^ (ones * eof);
    std::uint64_t hit = ((a - ones) & ~a & highs) | ((b - ones) & ~b & highs);
    if (hit != 0) return p + std::countr_zero(hit) / 8;
    p += 8;
  }
#endif
  while (p < e && *p != cr && *p != eof) ++p;
  return p < e ? p : e;
}

// Collects characters up to CR, 26, the maximum or the physical end.
std::size_t collect(TextFile& file, char* into, std::size_t maximum) {
  std::size_t n = 0;
  while (n < maximum) {
    if (file.pos == file.end && !refillBuffer(file)) break;
    const std::uint8_t* p = file.buffer + file.pos;
    std::size_t available = file.end - file.pos;
    if (available > maximum - n) available = maximum - n;
    std::size_t k = static_cast<std::size_t>(
        findLineStop(p, p + available, file.buffer + TextFile::bufferSize) - p);
    std::memcpy(into + n, p, k);
    n += k;
    file.pos += static_cast<std::uint32_t>(k);
    if (k < available) break;
  }
  return n;
}

int clampMaximum(int maximum, int low) {
  return maximum < low ? low : (maximum > 255 ? 255 : maximum);
}

// Converts one token of readInteger; false when it is no whole number.
bool convertInteger(const char* token, std::size_t length, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < length && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i < length && token[i] == '$') {
    ++i;
    if (i == length) return false;
    std::uint64_t bits = 0;
    for (; i < length; ++i) {
      char c = token[i];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
      if (digit < 0) return false;
      bits = bits * 16 + static_cast<std::uint64_t>(digit);
      if (bits > 0xFFFFFFFFu) return false;
    }
    std::uint32_t pattern = static_cast<std::uint32_t>(bits);
    if (negative) pattern = 0u - pattern;
    value = static_cast<std::int32_t>(pattern);
    return true;
  }
  if (i == length) return false;
  std::int64_t magnitude = 0;
  for (; i < length; ++i) {
    char c = token[i];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483648LL) return false;
  }
  if (!negative && magnitude > 2147483647LL) return false;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace

bool refillBuffer(TextFile& file) {
  std::uint32_t got = 0;
  std::uint16_t code = dosReadAhead(file.host, file.ahead, file.buffer, TextFile::bufferSize, got);
  if (code != 0) setError(code);
  file.pos = 0;
  file.end = got;
  return got > 0;
}

namespace unchecked {

ShortString readString(TextFile& file, int maximum) {
  ShortString s;
  if (!readable(file)) return s;
  s.length = static_cast<std::uint8_t>(
      collect(file, s.chars, static_cast<std::size_t>(clampMaximum(maximum, 1))));
  return s;
}

void skipLine(TextFile& file) {
  if (!readable(file)) return;
  for (;;) {
    if (file.pos == file.end && !refillBuffer(file)) return;
    const std::uint8_t* stop = findLineStop(file.buffer + file.pos, file.buffer + file.end,
                                            file.buffer + TextFile::bufferSize);
    file.pos = static_cast<std::uint32_t>(stop - file.buffer);
    if (file.pos == file.end) continue;
    if (*stop == eof) return;
    ++file.pos;  // the CR
    if (peekChar(file) == lf) ++file.pos;
    return;
  }
}

void skipChars(TextFile& file, int count) {
  while (count > 0 && readable(file)) {
    if (file.pos == file.end && !refillBuffer(file)) return;
    std::uint32_t available = file.end - file.pos;
    std::uint32_t n = static_cast<std::uint32_t>(count) < available
                          ? static_cast<std::uint32_t>(count)
                          : available;
    file.pos += n;
    count -= static_cast<int>(n);
  }
}

ShortString readLine(TextFile& file, int maximum) {
  ShortString s = unchecked::readString(file, maximum);
  unchecked::skipLine(file);
  return s;
}

}  // namespace unchecked

char readCharSlow(TextFile& file) {
  if (!readable(file)) return static_cast<char>(eof);
  int c = peekChar(file);
  if (c < 0) return static_cast<char>(eof);
  ++file.pos;
  return static_cast<char>(c);
}

namespace unchecked {

void readCharArray(TextFile& file, char* array, int maximum) {
  array[0] = '\0';
  if (!readable(file)) return;
  std::size_t n = collect(file, array, static_cast<std::size_t>(clampMaximum(maximum, 0)));
  array[n] = '\0';
}

std::int32_t readInteger(TextFile& file) {
  if (!readable(file)) return 0;
  // Blanks and line ends before the number, across refills.
  for (;;) {
    if (file.pos == file.end && !refillBuffer(file)) return 0;
    const std::uint8_t* p = file.buffer + file.pos;
    const std::uint8_t* e = file.buffer + file.end;
    while (p < e && *p <= 32 && *p != eof) ++p;
    file.pos = static_cast<std::uint32_t>(p - file.buffer);
    if (p == e) continue;
    if (*p == eof) return 0;
    break;
  }
  // The common case, a plain decimal number inside the buffer, is converted
  // as it is scanned; anything else takes the general path below.
  {
    const std::uint8_t* p = file.buffer + file.pos;
    const std::uint8_t* e = file.buffer + file.end;
    const std::uint8_t* limit = e - p > 9 ? p + 9 : e;  // nine digits always fit
    const std::uint8_t* q = p;
    std::uint32_t magnitude = 0;
    for (unsigned digit; q < limit && (digit = *q - 0x30u) < 10; ++q)
      magnitude = magnitude * 10 + digit;
    if (q > p && q < e && *q <= 32) {
      file.pos = static_cast<std::uint32_t>(q - file.buffer);
      return static_cast<std::int32_t>(magnitude);
    }
  }
  // The token: at most 32 characters above 32.
  char token[32];
  std::size_t length = 0;
  for (;;) {
    const std::uint8_t* p = file.buffer + file.pos;
    const std::uint8_t* e = file.buffer + file.end;
    while (p < e && length<sizeof token&& * p> 32) token[length++] = static_cast<char>(*p++);
    file.pos = static_cast<std::uint32_t>(p - file.buffer);
    if (p < e || length == sizeof token || !refillBuffer(file)) break;
  }
  std::int32_t value = 0;
  if (!convertInteger(token, length, value)) {
    setError(err::badNumericFormat);
    return 0;
  }
  return value;
}

}  // namespace unchecked

bool atEndSlow(TextFile& file) {
  if (!readable(file)) return true;
  int c = peekChar(file);
  return c < 0 || c == eof;
}

}  // namespace rt

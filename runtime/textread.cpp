// Reading text files: lines, characters and whole numbers.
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

// Collects characters up to CR, 26, the maximum or the physical end.
std::size_t collect(TextFile& file, char* into, std::size_t maximum) {
  std::size_t n = 0;
  while (n < maximum) {
    if (file.pos == file.end && !refillBuffer(file)) break;
    const std::uint8_t* p = file.buffer + file.pos;
    std::size_t available = file.end - file.pos;
    if (available > maximum - n) available = maximum - n;
    std::size_t k = 0;
    while (k < available && p[k] != cr && p[k] != eof) ++k;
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
    const std::uint8_t* p = file.buffer;
    std::uint32_t i = file.pos;
    while (i < file.end && p[i] != cr && p[i] != eof) ++i;
    file.pos = i;
    if (i == file.end) continue;
    if (p[i] == eof) return;
    ++file.pos;  // the CR
    if (peekChar(file) == lf) ++file.pos;
    return;
  }
}

ShortString readLine(TextFile& file, int maximum) {
  ShortString s = unchecked::readString(file, maximum);
  unchecked::skipLine(file);
  return s;
}

char readChar(TextFile& file) {
  if (!readable(file)) return static_cast<char>(eof);
  int c = peekChar(file);
  if (c < 0) return static_cast<char>(eof);
  ++file.pos;
  return static_cast<char>(c);
}

void readCharArray(TextFile& file, char* array, int maximum) {
  array[0] = '\0';
  if (!readable(file)) return;
  std::size_t n = collect(file, array, static_cast<std::size_t>(clampMaximum(maximum, 0)));
  array[n] = '\0';
}

std::int32_t readInteger(TextFile& file) {
  if (!readable(file)) return 0;
  int c;
  while ((c = peekChar(file)) >= 0 && c <= 32 && c != eof) ++file.pos;
  if (c < 0 || c == eof) return 0;
  char token[32];
  std::size_t length = 0;
  while (length < sizeof token && (c = peekChar(file)) > 32) {
    token[length++] = static_cast<char>(c);
    ++file.pos;
  }
  std::int32_t value = 0;
  if (!convertInteger(token, length, value)) {
    setError(err::badNumericFormat);
    return 0;
  }
  return value;
}

bool atEnd(TextFile& file) {
  if (!readable(file)) return true;
  int c = peekChar(file);
  return c < 0 || c == eof;
}

}  // namespace unchecked

}  // namespace rt

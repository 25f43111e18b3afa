// Writing text files: texts, characters, numbers and line ends.
#include <charconv>
#include <cmath>
#include <cstring>

#include "textbuffer.h"

namespace rt {

namespace {

// A write may go on: no code pending, and the file open for writing.
bool writable(TextFile& file) {
  if (pendingError != 0) return false;
  if (file.mode != FileMode::writing) {
    setError(err::notOpenForWriting);
    return false;
  }
  return true;
}

// Puts characters into the buffer, handing it on each time it fills up.
void put(TextFile& file, const char* data, std::size_t count) {
  while (count > 0 && pendingError == 0) {
    // Above zero as long as pos comes in below bufferSize: a full buffer is handed over at the end
    // of the pass, which sets pos back to 0.
    std::size_t room = TextFile::bufferSize - file.pos;
    std::size_t n = count < room ? count : room;
    std::memcpy(file.buffer + file.pos, data, n);
    file.pos += static_cast<std::uint32_t>(n);
    data += n;
    count -= n;
    if (file.pos == TextFile::bufferSize) handOverBuffer(file);
  }
}

void putBlanks(TextFile& file, int count) {
  static const char blanks[] = "                                ";  // 32
  while (count > 0 && pendingError == 0) {
    int n = count < 32 ? count : 32;
    put(file, blanks, static_cast<std::size_t>(n));
    count -= n;
  }
}

// The end of every write operation: a character device is shown at once.
void endWrite(TextFile& file) {
  if (file.passOn && file.pos > 0 && pendingError == 0) handOverBuffer(file);
}

void putAligned(TextFile& file, const char* text, std::size_t length, int width) {
  if (!writable(file)) return;
  // The sign is tested first, since a negative width cast to std::size_t would become huge. Width
  // 5 and length 2 give 3 blanks in front; a longer text is written whole.
  if (width > 0 && static_cast<std::size_t>(width) > length) {
    putBlanks(file, width - static_cast<int>(length));
  }
  put(file, text, length);
  endWrite(file);
}

// The first 12 significant decimal digits of a positive value, truncated,
// and the power of ten of the first one.
void leadingDigits(double magnitude, char (&digits)[12], int& exponent) {
  char text[64];
  // With 40 decimals asked for, to_chars rounds far behind the 12 digits kept, so these are cut,
  // not rounded. The longest result takes 47 characters and leaves room for the terminator.
  auto result =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 40);
  *result.ptr = '\0';
  std::size_t n = 0;
  const char* p = text;
  for (; *p != 'e' && n < 12; ++p) {
    if (*p >= '0' && *p <= '9') digits[n++] = *p;
  }
  while (n < 12) digits[n++] = '0';
  const char* e = std::strchr(text, 'e');
  exponent = 0;
  // from_chars takes a minus sign but no plus, so the plus is skipped: e+03 gives 3, e-05 gives
  // -5.
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, result.ptr, exponent);
}

}  // namespace

void handOverBuffer(TextFile& file) {
  std::uint32_t count = file.pos;
  // Reset before the hand-over, with the count saved, so the characters are not offered again
  // after a failed write.
  file.pos = 0;
  if (count == 0) return;
  std::uint16_t code = 0;
  if (file.handOver != nullptr) {
    code = file.handOver(file, file.buffer, count);
  } else {
    std::uint32_t written = 0;
    code = dosWrite(file.host, file.buffer, count, written);
    if (code == 0 && written < count && file.host.kind != HostKind::device) {
      code = err::writeFailure;
    }
  }
  if (code != 0) setError(code);
}

int formatFixed(double value, int decimals, char* text) {
  if (decimals < 0) decimals = 0;
  if (decimals > 11) decimals = 11;
  int length = 0;
  if (!std::isfinite(value)) {
    const char* word = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    std::strcpy(text, word);
    return static_cast<int>(std::strlen(word));
  }
  // Taken before rounding: -0.001 with 2 decimals gives -0.00, while negative zero is not below 0
  // and gets no sign.
  bool negative = value < 0;
  double magnitude = std::fabs(value);
  char digits[12];
  int e = 0;
  if (magnitude == 0) {
    std::memset(digits, '0', sizeof digits);
  } else {
    leadingDigits(magnitude, digits, e);
  }
  // Round to k kept digits, half away from zero.
  int kept = decimals + e + 1;
  // Below zero, the first digit lies two or more places past the last decimal and cannot round up.
  // At zero it can: 0.006 with 2 decimals has e = -3 and kept = 0, and its 6 carries into a new
  // leading 1, giving 0.01.
  if (kept < 0) {
    kept = 0;
  } else {
    // The twelfth digit serves for rounding alone; places past the eleventh are filled with zeros
    // by digitAt.
    if (kept > 11) kept = 11;
    if (digits[kept] >= '5') {
      int i = kept - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        // The carry ran through nines: 9.96 with 1 decimal becomes a single 1 with e = 1, written
        // as 10.0.
        digits[0] = '1';
        kept = 1;
        ++e;
      }
    }
  }
  auto digitAt = [&](int index) { return index >= 0 && index < kept ? digits[index] : '0'; };
  if (negative) text[length++] = '-';
  if (e < 0) {
    text[length++] = '0';
  } else {
    for (int i = 0; i <= e; ++i) text[length++] = digitAt(i);
  }
  if (decimals > 0) {
    text[length++] = '.';
    for (int j = 1; j <= decimals; ++j) text[length++] = digitAt(e + j);
  }
  text[length] = '\0';
  return length;
}

namespace unchecked {

void writeString(TextFile& file, std::string_view text, int width) {
  putAligned(file, text.data(), text.size(), width);
}

void writeChar(TextFile& file, char c, int width) {
  putAligned(file, &c, 1, width);
}

void writeInteger(TextFile& file, std::int32_t value, int width) {
  char text[12];
  auto result = std::to_chars(text, text + sizeof text, value);
  putAligned(file, text, static_cast<std::size_t>(result.ptr - text), width);
}

void writeFixed(TextFile& file, double value, int width, int decimals) {
  // The largest double has 309 digits before the point; with sign, point, 11 decimals and
  // terminator that makes 323 characters.
  char text[352];
  int length = formatFixed(value, decimals, text);
  putAligned(file, text, static_cast<std::size_t>(length), width);
}

void writeLineEnd(TextFile& file) {
  putAligned(file, "\r\n", 2, 0);
}

}  // namespace unchecked

}  // namespace rt

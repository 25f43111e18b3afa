// Reading text files: lines, characters and whole numbers.
//
// A file on disk is read 64 KB at a time into its read-ahead block, and the
// reads scan the characters there, a block of bytes at a time (textscan.h).
// Standard input, pipes and devices are read 128 characters at a time into
// the file's buffer, so that nothing is taken from the stream that a later
// open of it should see. Either way the characters read in form the window.
//
// Under DOS_LINE_ENDS=any, and from a terminal, an LF that follows no CR
// comes into the window as CR LF (addCarriageReturns): no read ever sees a
// lone LF there, so each gives what it gives on the CR LF twin of the text.
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The C library's header is written for C (_Bool), which clang does not
// take in C++: a clang build asks through __builtin_cpu_supports.
#if defined(__GLIBC__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif
#endif

#include "badnumber.h"
#include "dosname.h"
#include "rt/diagnostic.h"
#include "rt/settings.h"
#include "textbuffer.h"
#include "textscan.h"

namespace rt {

namespace {

constexpr std::uint8_t cr = 13;
constexpr std::uint8_t lf = 10;
constexpr std::uint8_t eof = 26;
constexpr std::uint32_t noLineFeed = 0xFFFFFFFFu;
constexpr unsigned mayHoldLoneLf = 1;  // TextFile::lineFeedKinds
constexpr unsigned mayHoldCrLf = 2;

// A read may go on: no code pending, and the file open for reading.
bool readable(TextFile& file) {
  if (pendingError != 0) return false;
  if (file.mode != FileMode::reading) {
    setError(err::notOpenForReading);
    return false;
  }
  return true;
}

// ---- the line-end rule ------------------------------------------------------

LineEndRule rule = LineEndRule::dos;
bool ruleTaken = false;

bool sameWord(const char* text, const char* word) {
  return sameNameIgnoringCase(text, std::strlen(text), word, std::strlen(word));
}

LineEndRule ruleFromEnvironment() {
  const char* value = settingValue("DOS_LINE_ENDS");
  if (value == nullptr || value[0] == '\0' || sameWord(value, "dos")) return LineEndRule::dos;
  if (sameWord(value, "any")) return LineEndRule::any;
  char place[settingPlaceSize];
  writeDiagnostic({"warning: ", settingPlace("DOS_LINE_ENDS", place), "DOS_LINE_ENDS=", value,
                   " is not a valid setting (accepted: dos, any); using dos"});
  return LineEndRule::dos;
}

void takeRule(TextFile& file) {
  file.lfAsCrLf = file.terminal || lineEndRule() == LineEndRule::any;
  file.ruleKnown = true;
}

// The characters of a refill that adds CRs, as the host gave them: half the
// window, so that the window holds them even when every one is an LF.
std::uint8_t rawBlock[ReadAhead::size / 2];

// Copies count characters from raw to window and gives every LF that
// follows no CR a CR before it; previous is the character before raw[0].
// Returns the number of characters in the window.
std::uint32_t addCarriageReturns(const std::uint8_t* raw, std::uint32_t count,
                                 std::uint8_t previous, std::uint8_t* window) {
  std::uint32_t n = 0;
  const std::uint8_t* p = raw;
  const std::uint8_t* e = raw + count;
  while (p < e) {
    const void* hit = std::memchr(p, lf, static_cast<std::size_t>(e - p));
    const std::uint8_t* stop = hit != nullptr ? static_cast<const std::uint8_t*>(hit) : e;
    std::memcpy(window + n, p, static_cast<std::size_t>(stop - p));
    n += static_cast<std::uint32_t>(stop - p);
    if (stop == e) break;
    if ((stop > raw ? stop[-1] : previous) != cr) window[n++] = cr;
    window[n++] = lf;
    p = stop + 1;
  }
  return n;
}

// ---- marks --------------------------------------------------------------

// The marks of 64 bytes: bit k set when p[k] is 26 or less, except an LF
// right after a CR; before is the character before p[0].
std::uint64_t marksOf(const std::uint8_t* p, std::uint8_t before) {
  std::uint64_t m = 0;
  std::uint8_t previous = before;
  for (unsigned k = 0; k < 64; ++k) {
    std::uint8_t c = p[k];
    m |= std::uint64_t{c <= eof && !(c == lf && previous == cr)} << k;
    previous = c;
  }
  return m;
}

#if defined(RT_SCAN_SSE2)
// The same, 16 bytes to a step; the byte before p lies in the same array.
std::uint64_t marksOfInside(const std::uint8_t* p) {
  std::uint64_t m = 0;
  for (int k = 0; k < 4; ++k) {
    const std::uint8_t* at = p + 16 * k;
    scan::Vector crLf =
        scan::both(scan::equal(scan::load(at), lf), scan::equal(scan::load(at - 1), cr));
    m |= scan::bits(scan::butNot(scan::atMost(scan::load(at), eof), crLf)) << (16 * k);
  }
  return m;
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Also finds out, in the same pass, which kinds of LF the blocks hold
// (mayHoldLoneLf, mayHoldCrLf); before is the character before p. The kinds
// are gathered in vectors, each LF against the byte before it (loaded one
// byte back), and made bits once at the end.
__attribute__((target("avx2"))) unsigned markBlocksAvx2(const std::uint8_t* p, std::uint32_t blocks,
                                                        std::uint64_t* marks, std::uint8_t before) {
  if (blocks == 0) return 0;
  const __m256i limit = _mm256_set1_epi8(eof);
  const __m256i lfs = _mm256_set1_epi8(lf);
  const __m256i crs = _mm256_set1_epi8(cr);
#define RT_LOAD(at) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))
  // movemask gives 32 bits of an int; through uint32_t to keep them.
#define RT_BITS(v) static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)))
  // The first block: the byte before it may lie outside the window's array.
  marks[0] = marksOf(p, before);
  unsigned kinds = 0;
  for (std::uint32_t k = 0; k < 64; ++k) {
    if (p[k] != lf) continue;
    kinds |= (k == 0 ? before : p[k - 1]) == cr ? mayHoldCrLf : mayHoldLoneLf;
  }
  __m256i lone = _mm256_setzero_si256();
  __m256i crLf = _mm256_setzero_si256();
  for (std::uint32_t i = 1; i < blocks; ++i) {
    std::uint64_t m = 0;
    for (std::uint32_t half = 0; half < 64; half += 32) {
      const std::uint8_t* at = p + 64 * i + half;
      __m256i v = RT_LOAD(at);
      __m256i isLf = _mm256_cmpeq_epi8(v, lfs);
      __m256i afterCr = _mm256_cmpeq_epi8(RT_LOAD(at - 1), crs);
      __m256i lfAfterCr = _mm256_and_si256(afterCr, isLf);
      lone = _mm256_or_si256(lone, _mm256_andnot_si256(afterCr, isLf));
      crLf = _mm256_or_si256(crLf, lfAfterCr);
      __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(v, limit), v);
      m |= RT_BITS(_mm256_andnot_si256(lfAfterCr, low)) << half;
    }
    marks[i] = m;
  }
  if (!_mm256_testz_si256(lone, lone)) kinds |= mayHoldLoneLf;
  if (!_mm256_testz_si256(crLf, crLf)) kinds |= mayHoldCrLf;
  return kinds;
#undef RT_BITS
#undef RT_LOAD
}

// The same with AVX-512BW: 64 bytes to a compare. The LFs right after a CR
// come from the LFs' mask and the CRs' mask moved by one.
__attribute__((target("avx512bw"))) unsigned markBlocksAvx512(const std::uint8_t* p,
                                                              std::uint32_t blocks,
                                                              std::uint64_t* marks,
                                                              std::uint8_t before) {
  const __m512i limit = _mm512_set1_epi8(eof);
  const __m512i lfs = _mm512_set1_epi8(lf);
  const __m512i crs = _mm512_set1_epi8(cr);
  std::uint64_t carry = before == cr ? 1 : 0;  // a CR just before the block
  std::uint64_t lone = 0;
  std::uint64_t crLf = 0;
  for (std::uint32_t i = 0; i < blocks; ++i) {
    __m512i v = _mm512_loadu_si512(p + 64 * i);
    std::uint64_t low = _mm512_cmple_epu8_mask(v, limit);
    std::uint64_t isLf = _mm512_cmpeq_epi8_mask(v, lfs);
    std::uint64_t isCr = _mm512_cmpeq_epi8_mask(v, crs);
    std::uint64_t afterCr = isCr << 1 | carry;
    carry = isCr >> 63;
    std::uint64_t lfAfterCr = isLf & afterCr;
    marks[i] = low & ~lfAfterCr;
    lone |= isLf & ~afterCr;
    crLf |= lfAfterCr;
  }
  return (lone != 0 ? mayHoldLoneLf : 0u) | (crLf != 0 ? mayHoldCrLf : 0u);
}
#endif

// Marks the window's characters of 26 or less but the LFs right after a CR
// (TextFile::marks), and
// notes which kinds of LF it may hold (TextFile::lineFeedKinds).
void markWindow(TextFile& file) {
  const std::uint8_t* w = file.window;
  std::uint32_t whole = file.end / 64;
  std::uint32_t i = 0;
  unsigned kinds = mayHoldLoneLf | mayHoldCrLf;  // not known
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#if defined(__AVX2__)
  constexpr bool avx2 = true;
#elif defined(CPU_FEATURE_ACTIVE)
  // What the C library found at its start: __builtin_cpu_supports would
  // link in libgcc's own probe, which runs at every start and asks the
  // processor again, about 10 CPUID instructions at some microseconds each
  // in a virtual machine.
  static const bool avx2 = CPU_FEATURE_ACTIVE(AVX2);
#else
  static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
#if defined(__AVX512BW__)
  constexpr bool avx512 = true;
#elif defined(CPU_FEATURE_ACTIVE)
  static const bool avx512 = CPU_FEATURE_ACTIVE(AVX512BW);
#else
  static const bool avx512 = __builtin_cpu_supports("avx512bw");
#endif
  if (avx512) {
    kinds = markBlocksAvx512(w, whole, file.marks, file.before);
    i = whole;
  } else if (avx2) {
    kinds = markBlocksAvx2(w, whole, file.marks, file.before);
    i = whole;
  }
#endif
  for (; i < whole; ++i) {
#if defined(RT_SCAN_SSE2)
    if (i > 0) {
      file.marks[i] = marksOfInside(w + 64 * i);
      continue;
    }
#endif
    file.marks[i] = marksOf(w + 64 * i, i == 0 ? file.before : w[64 * i - 1]);
  }
  if (file.end % 64 != 0) {
    std::uint64_t m = 0;
    for (std::uint32_t k = 64 * whole; k < file.end; ++k) {
      std::uint8_t previous = k == 0 ? file.before : w[k - 1];
      bool lfAfterCr = w[k] == lf && previous == cr;
      m |= std::uint64_t{w[k] <= eof && !lfAfterCr} << (k % 64);
      if (w[k] == lf) kinds |= lfAfterCr ? mayHoldCrLf : mayHoldLoneLf;
    }
    file.marks[whole] = m;
    ++whole;
  }
  file.marks[whole] = 0;  // the two words after the characters
  file.marks[whole + 1] = 0;
  file.lineFeedKinds = static_cast<std::uint8_t>(kinds);
}

// ---- line ends seen ---------------------------------------------------------

// Host paths of the files already warned about, as hashes: one warning per
// file, however often it is opened. A run that warns about more files than
// this warns again for the later ones.
struct WarnedFiles {
  static constexpr std::size_t capacity = 64;
  std::uint64_t hashes[capacity];
  std::size_t count = 0;
  bool standardInput = false;
};
WarnedFiles warned;

std::uint64_t pathHash(const char* path) {
  std::uint64_t h = 14695981039346656037u;
  for (; *path != '\0'; ++path) h = (h ^ static_cast<unsigned char>(*path)) * 1099511628211u;
  return h;
}

bool firstWarning(std::uint64_t hash) {
  for (std::size_t i = 0; i < warned.count; ++i) {
    if (warned.hashes[i] == hash) return false;
  }
  if (warned.count < WarnedFiles::capacity) warned.hashes[warned.count++] = hash;
  return true;
}

constexpr std::string_view remedy =
    " has LF line ends; DOS text needs CR LF (or set DOS_LINE_ENDS=any)";

void warnLoneLineFeed(const TextFile& file) {
  if (file.host.standard) {
    if (warned.standardInput) return;
    warned.standardInput = true;
    writeDiagnostic({"warning: standard input", remedy});
    return;
  }
  static char path[hostPathMax];
  (void)dosHostPath(file.name, path, sizeof path);  // as far as it resolves
  if (!firstWarning(pathHash(path))) return;
  writeDiagnostic({"warning: ", file.name, " (", path, ")", remedy});
}

void setFast(TextFile& file) {
  file.fast = file.nextLineFeed < file.end ? file.nextLineFeed : file.end;
}

// Finds the first LF in window[from, end) of a kind that the file has not
// recorded yet: any LF while none is recorded, then only the other kind.
void findNextLineFeed(TextFile& file, std::uint32_t from) {
  const LineEndsSeen& seen = file.lineEnds;
  std::uint32_t at = noLineFeed;
  if (from < file.end && !(seen.crLf && seen.loneLf)) {
    const std::uint8_t* w = file.window;
    if (!seen.crLf && !seen.loneLf) {
      const void* hit = std::memchr(w + from, lf, file.end - from);
      if (hit != nullptr)
        at = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - w);
    } else if ((file.lineFeedKinds & (seen.crLf ? mayHoldLoneLf : mayHoldCrLf)) != 0) {
      bool afterCr = !seen.crLf;
      if (from == 0) {
        if (w[0] == lf && (file.before == cr) == afterCr) at = 0;
        from = 1;
      }
      if (at == noLineFeed && from < file.end) {
        // Looked for only in a window that holds that kind (markWindow), so
        // the scan ends at a match.
        const std::uint8_t* hit = scan::findLineFeed(w + from, w + file.end, afterCr);
        if (hit < w + file.end) at = static_cast<std::uint32_t>(hit - w);
      }
    }
  }
  file.nextLineFeed = at;
  setFast(file);
}

// ---- scanning ---------------------------------------------------------------

// The first character in [p, e) that stops a line: CR or 26; e when there
// is none.
const std::uint8_t* findLineStop(const TextFile& file, const std::uint8_t* p,
                                 const std::uint8_t* e) {
  return scan::findAny(p, e, file.windowLimit, cr, eof, cr);
}

// Collects characters up to a line stop, the maximum or the physical end.
std::size_t collect(TextFile& file, char* into, std::size_t maximum) {
  std::size_t n = 0;
  while (n < maximum) {
    if (file.pos == file.end && !refillBuffer(file)) break;
    const std::uint8_t* p = file.window + file.pos;
    std::size_t available = file.end - file.pos;
    if (available > maximum - n) available = maximum - n;
    std::size_t k = static_cast<std::size_t>(findLineStop(file, p, p + available) - p);
    std::memcpy(into + n, p, k);
    n += k;
    file.pos += static_cast<std::uint32_t>(k);
    if (k < available) break;
  }
  settleLineEnds(file);
  return n;
}

int clampMaximum(int maximum, int low) {
  return maximum < low ? low : (maximum > 255 ? 255 : maximum);
}

// Keeps a token that readInteger could not take, and where it ended in the
// file, for the line on standard error.
void noteBadNumber(const TextFile& file, const char* token, std::size_t length) {
  BadNumber number;
  number.onDisk = file.host.kind == HostKind::disk && file.name[0] != '\0';
  number.lfAsCrLf = file.lfAsCrLf;
  std::memcpy(number.name, file.name, sizeof number.name);
  number.length = length < sizeof number.token ? length : sizeof number.token;
  std::memcpy(number.token, token, number.length);
  number.bytesRead = file.bytesRead;
  // Every line end reads in as a CR (a lone LF under DOS_LINE_ENDS=any
  // gets one), and the token holds none.
  for (std::uint32_t i = file.pos; i < file.end; ++i) {
    if (file.window[i] == 13) ++number.endsAfter;
  }
  rt::noteBadNumber(number);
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

void skipLineIn(TextFile& file) {
  for (;;) {
    if (file.pos == file.end && !refillBuffer(file)) return;
    const std::uint8_t* stop = findLineStop(file, file.window + file.pos, file.window + file.end);
    file.pos = static_cast<std::uint32_t>(stop - file.window);
    if (file.pos == file.end) continue;
    std::uint8_t c = *stop;
    if (c == eof) return;
    ++file.pos;  // the CR
    if (peekChar(file) == lf) ++file.pos;
    return;
  }
}

std::int32_t readIntegerIn(TextFile& file) {
  // Blanks and line ends before the number, across refills.
  for (;;) {
    if (file.pos == file.end && !refillBuffer(file)) return 0;
    const std::uint8_t* p = file.window + file.pos;
    const std::uint8_t* e = file.window + file.end;
    while (p < e && *p <= 32 && *p != eof) ++p;
    file.pos = static_cast<std::uint32_t>(p - file.window);
    if (p == e) continue;
    if (*p == eof) return 0;
    break;
  }
  // The common case, a plain decimal number inside the window, is converted
  // as it is scanned; anything else takes the general path below.
  {
    const std::uint8_t* p = file.window + file.pos;
    const std::uint8_t* e = file.window + file.end;
    const std::uint8_t* limit = e - p > 9 ? p + 9 : e;  // nine digits always fit
    const std::uint8_t* q = p;
    std::uint32_t magnitude = 0;
    for (unsigned digit; q < limit && (digit = *q - 0x30u) < 10; ++q) {
      magnitude = magnitude * 10 + digit;
    }
    if (q > p && q < e && *q <= 32) {
      file.pos = static_cast<std::uint32_t>(q - file.window);
      return static_cast<std::int32_t>(magnitude);
    }
  }
  // The token: at most 32 characters above 32.
  char token[32];
  std::size_t length = 0;
  for (;;) {
    const std::uint8_t* p = file.window + file.pos;
    const std::uint8_t* e = file.window + file.end;
    while (p < e && length < sizeof(token) && 32 < *p) {
      token[length++] = static_cast<char>(*p++);
    }
    file.pos = static_cast<std::uint32_t>(p - file.window);
    if (p < e || length == sizeof token || !refillBuffer(file)) break;
  }
  std::int32_t value = 0;
  if (!convertInteger(token, length, value)) {
    setError(err::badNumericFormat);
    noteBadNumber(file, token, length);  // for the line on standard error
    return 0;
  }
  return value;
}

}  // namespace

LineEndRule lineEndRule() {
  if (!ruleTaken) {
    ruleTaken = true;
    rule = ruleFromEnvironment();
  }
  return rule;
}

void setLineEndRule(LineEndRule newRule) {
  rule = newRule;
  ruleTaken = true;
}

void startReading(TextFile& file) {
  file.nextLineFeed = noLineFeed;
  file.before = 0;
  file.ruleKnown = false;
  file.terminal = dosIsTerminalFile(file.host);
  file.inputEnded = false;
  file.lineEnds = LineEndsSeen{};
  file.bytesRead = 0;
  file.endFound = false;
}

void startWindow(TextFile& file) {
  markWindow(file);
  file.stopFrom = 1;
  file.stopAt = 0;
  if (!file.ruleKnown) takeRule(file);
  findNextLineFeed(file, 0);
}

// Records the kind of every LF that reads passed over from nextLineFeed up
// to pos. The first LF without a CR gets its warning here, before the read
// that passed over it returns.
void recordLineEnds(TextFile& file) {
  while (file.nextLineFeed < file.pos) {
    std::uint32_t at = file.nextLineFeed;
    std::uint8_t previous = at == 0 ? file.before : file.window[at - 1];
    if (previous == cr) {
      file.lineEnds.crLf = true;
    } else {
      warnLoneLineFeed(file);
      file.lineEnds.loneLf = true;
    }
    findNextLineFeed(file, at + 1);
  }
}

namespace {

// Reads up to count bytes from the host. A file on disk whose read brings
// fewer bytes than it asks for, up to where the file ended at the open, has
// met the end: the read after it is not made, as it would bring nothing then
// (once: a later read asks the host again, and sees what another program
// may have added).
std::uint16_t readHost(TextFile& file, std::uint8_t* into, std::uint32_t count,
                       std::uint32_t& got) {
  got = 0;
  if (!dosMayReadAhead(file.host)) return dosRead(file.host, into, count, got);
  if (file.endFound) {
    file.endFound = false;
    return 0;
  }
  std::uint16_t code = dosRead(file.host, into, count, got);
  file.bytesRead += got;
  file.endFound = code == 0 && got > 0 && got < count && file.bytesRead >= file.host.sizeAtOpen;
  return code;
}

}  // namespace

bool refillBuffer(TextFile& file) {
  settleLineEnds(file);
  if (file.end > 0) file.before = file.window[file.end - 1];
  if (!file.ruleKnown) takeRule(file);
  std::uint8_t* into = file.buffer;
  std::uint32_t room = TextFile::bufferSize;
  if (dosMayReadAhead(file.host)) {
    into = file.ahead.data;
    room = ReadAhead::size;
  }
  file.window = into;
  file.windowLimit = into + room;
  std::uint32_t got = 0;
  std::uint16_t code = 0;
  if (file.inputEnded) {
    // A terminal's end of input is not asked for again.
  } else if (file.lfAsCrLf) {
    // The character before the window is a CR exactly when the last one
    // the host gave was: the CRs added here come before LFs only.
    code = readHost(file, rawBlock, room / 2, got);
    got = addCarriageReturns(rawBlock, got, file.before, into);
  } else {
    code = readHost(file, into, room, got);
  }
  if (code != 0) setError(code);
  // Past its physical end a stream has no character before what may still
  // come (the next file read from standard input). A terminal's end of
  // input (Ctrl-D) ends the file: a person who typed it expects no more
  // reads to wait.
  if (got == 0) {
    file.before = 0;
    if (file.terminal && code == 0) file.inputEnded = true;
  }
  file.pos = 0;
  file.end = got;
  startWindow(file);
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

}  // namespace unchecked

void skipLineSlow(TextFile& file) {
  if (!readable(file)) return;
  skipLineIn(file);
  settleLineEnds(file);
}

void skipCharsSlow(TextFile& file, int count) {
  while (count > 0 && readable(file)) {
    if (file.pos == file.end && !refillBuffer(file)) break;
    std::uint32_t available = file.end - file.pos;
    std::uint32_t n = static_cast<std::uint32_t>(count) < available
                          ? static_cast<std::uint32_t>(count)
                          : available;
    file.pos += n;
    count -= static_cast<int>(n);
  }
  settleLineEnds(file);
}

namespace unchecked {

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
  settleLineEnds(file);
  return static_cast<char>(c);
}

namespace unchecked {

void readCharArray(TextFile& file, char* array, int maximum) {
  array[0] = '\0';
  if (!readable(file)) return;
  std::size_t n = collect(file, array, static_cast<std::size_t>(clampMaximum(maximum, 0)));
  array[n] = '\0';
}

}  // namespace unchecked

std::int32_t readIntegerSlow(TextFile& file) {
  if (!readable(file)) return 0;
  std::int32_t value = readIntegerIn(file);
  settleLineEnds(file);
  return value;
}

bool atEndSlow(TextFile& file) {
  if (!readable(file)) return true;
  int c = peekChar(file);
  return c < 0 || c == eof;
}

std::int32_t readNumberField(TextFile& file, std::string_view field, Site site) {
  nameNumberField(field);
  std::int32_t value = readInteger(file, site);
  nameNumberField({});
  return value;
}

}  // namespace rt

// Text files: files of lines, read and written character by character,
// with the failure rules of rt/failure.h. Writing goes through a
// 128-character buffer, and so does reading from standard input, pipes and
// devices; a file on disk is read where its text lies in the 64 KB
// read-ahead block.
//
// Every operation here is checked: a failure ends the program through
// RunError, with the caller's line in the report. The same operations in
// rt::unchecked only record the failure in pendingError; they are meant for
// existence probes (unchecked::openRead, unchecked::close, then ioResult).
// Each checked operation is made from its unchecked one (rt::checked).
//
// Reading: CR ends a line, one LF right after it belongs to the line end,
// and character 26 is the logical end of the file. An LF that follows no CR
// is an ordinary character, unless DOS_LINE_ENDS=any or a terminal makes it
// CR LF (see LineEndRule). Writing: every line end is CR LF. While a code is
// pending, reads yield their empty value and writes do nothing; opens and
// close still run.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "rt/dosfile.h"
#include "rt/failure.h"
#include "rt/shortstring.h"

namespace rt {

inline constexpr char endOfText = 26;

enum class FileMode : std::uint8_t { closed, reading, writing };

struct TextFile;

// What reads do with an LF that follows no CR: DOS_LINE_ENDS=dos (the
// default) keeps it an ordinary character, and the first one that a read
// passes over gets a warning on standard error (once per file); "any" reads
// it as CR LF, for text written on the Linux side. The CR is added where the
// characters come in, before any read sees them, so that every read of an
// LF-only file gives what it gives on the file's CR LF twin. Taken from the
// environment when the first text is read; a bad value gets a warning and
// the default.
//
// Text read from a terminal is read as under "any", whatever the setting:
// the Enter key sends an LF, which ends the line there as a CR does in DOS.
// The first end of input (Ctrl-D at the start of a line) is the end of the
// file until it is closed: no read waits for more.
enum class LineEndRule : std::uint8_t { dos, any };
LineEndRule lineEndRule();
void setLineEndRule(LineEndRule rule);  // for tests: instead of the environment

// The line ends that the reads of one file passed over since it was opened,
// for a report of its style: CR LF, LF only (loneLf alone), or mixed (both).
// A CR that no LF follows counts as neither. An LF read as CR LF (under
// "any", or from a terminal) counts as CR LF: it is one for every read.
struct LineEndsSeen {
  bool crLf = false;    // an LF right after a CR
  bool loneLf = false;  // an LF after any other character, or first in the file
};

// Hands buffered text on; returns a DOS error number or 0. The default
// writes to the host file; the console puts its own in standardOutput.
using HandOver = std::uint16_t (*)(TextFile& file, const std::uint8_t* data, std::uint32_t count);

struct TextFile {
  static constexpr std::uint32_t bufferSize = 128;

  char name[80] = {};  // at most 79 characters, zero-terminated
  int stage = -1;      // the DOS layer's stage while the name is staged (rt/staging.h)
  FileMode mode = FileMode::closed;
  bool passOn = false;  // a character device: hand on after every write
  HostFile host;
  HandOver handOver = nullptr;  // nullptr: the host file
  std::uint32_t pos = 0;        // next character in buffer, or in window while reading
  std::uint32_t end = 0;        // end of the characters read in

  // Reading: the characters read in are window[0, end), either buffer or
  // ahead.data. The inline reads below work while pos < fast; fast stops
  // at end and at nextLineFeed, an LF whose kind the file has not yet
  // recorded in lineEnds, so that passing over it takes the out-of-line
  // path, which records it.
  const std::uint8_t* window = nullptr;
  const std::uint8_t* windowLimit = nullptr;  // end of the array: scans may load up to here
  std::uint32_t fast = 0;
  std::uint32_t nextLineFeed = 0;
  std::uint8_t before = 0;  // the character before window[0], 0 at the start
  // Bit i % 64 of marks[i / 64] is set when window[i] is 26 or less (a
  // CR, an LF, the end mark or another control character), for i < end,
  // except an LF right after a CR: the first mark at or after a position
  // is where a line that starts there ends, if it ends in CR LF (an LF is
  // no line stop), and a line that ends in CR LF has its CR as the next
  // mark after the line before it. The bits from end on are clear, and so
  // are the two words after the
  // last one that holds characters (takeWholeLines loads them before it
  // knows whether it needs them). Made when the window is filled, so that
  // the inline skipLine finds a line's end with one look.
  static constexpr std::uint32_t markWords = ReadAhead::size / 64;
  std::uint64_t marks[markWords + 2];
  // The kinds of LF the window may hold (1: after no CR, 2: after a CR),
  // found while it was marked: a kind it lacks is not searched for.
  std::uint8_t lineFeedKinds = 3;
  // No mark lies in window[stopFrom, stopAt): where a line that starts in
  // there ends (nothing is known when stopFrom > stopAt).
  std::uint32_t stopFrom = 1;
  std::uint32_t stopAt = 0;
  bool ruleKnown = false;   // lfAsCrLf taken from lineEndRule()
  bool lfAsCrLf = false;    // DOS_LINE_ENDS=any, or a terminal: a lone LF comes in as CR LF
  bool terminal = false;    // read from a terminal
  bool inputEnded = false;  // a terminal's end of input came: the physical end from now on
  LineEndsSeen lineEnds;    // since the open
  // A file on disk: the bytes read from it since the open, and whether the
  // last read came short where the file ended at the open, so that it found
  // the end and the next read would bring nothing.
  std::uint64_t bytesRead = 0;
  bool endFound = false;

  std::uint8_t buffer[bufferSize];
  ReadAhead ahead;
};

extern TextFile standardInput;
extern TextFile standardOutput;

// Binds a name: its first 79 characters, up to a zero character.
void assign(TextFile& file, std::string_view name);

// The longest name that assign binds whole.
inline constexpr std::size_t longestName = 79;

// Whether assign binds a name whole. A longer one is cut, and the cut name
// is some other file, perhaps in another directory.
constexpr bool bindsWhole(std::string_view name) {
  return name.size() <= longestName;
}

// For a name that must be bound whole: one that assign would cut stops the
// run (201) at the caller's site.
inline void requireWholeName(std::string_view name, Site site = Site::current()) {
  if (!bindsWhole(name)) RunError(err::rangeError, site);
}

void openRead(TextFile& file, Site site = Site::current());
// openRead of a text that an unattended run can read to its end: a file, or
// the null device. A pipe, FIFO, socket, terminal or other device (and the
// empty name, standard input) fails with err::notAFile, without waiting.
void openReadFile(TextFile& file, Site site = Site::current());
// openReadFile that gives back the failures whose codes are listed (0: the
// file is open); any other failure ends the run at the caller's site.
[[nodiscard]] std::uint16_t openReadFileExcept(TextFile& file,
                                               std::initializer_list<std::uint16_t> givenBack,
                                               Site site = Site::current());
void create(TextFile& file, Site site = Site::current());
void openAppend(TextFile& file, Site site = Site::current());

[[nodiscard]] ShortString readString(TextFile& file, int maximum, Site site = Site::current());
inline void skipLine(TextFile& file, Site site = Site::current());
// Passes over count characters, whatever they are: count readChar calls.
inline void skipChars(TextFile& file, int count, Site site = Site::current());
[[nodiscard]] ShortString readLine(TextFile& file, int maximum, Site site = Site::current());
[[nodiscard]] inline char readChar(TextFile& file, Site site = Site::current());
// Fills array (at least maximum + 1 bytes) and a zero byte after the text.
void readCharArray(TextFile& file, char* array, int maximum, Site site = Site::current());
[[nodiscard]] inline std::int32_t readInteger(TextFile& file, Site site = Site::current());
// The readInteger of a field that the line on standard error names when its
// text is no number: "the security level "fifty" is not a whole number".
// The report is readInteger's own, with the caller's site.
[[nodiscard]] std::int32_t readNumberField(TextFile& file, std::string_view field,
                                           Site site = Site::current());
[[nodiscard]] inline bool atEnd(TextFile& file, Site site = Site::current());
// True when not one character is left, not even a 26: where readChar would
// return 26 without moving. Consumes nothing. While a code is pending it is
// true; a file not open for reading gives 104, as atEnd does.
[[nodiscard]] bool atPhysicalEnd(TextFile& file, Site site = Site::current());

void writeString(TextFile& file, std::string_view text, int width = 0, Site site = Site::current());
void writeChar(TextFile& file, char c, int width = 0, Site site = Site::current());
void writeInteger(TextFile& file, std::int32_t value, int width = 0, Site site = Site::current());
void writeFixed(TextFile& file, double value, int width, int decimals, Site site = Site::current());
void writeLineEnd(TextFile& file, Site site = Site::current());

void close(TextFile& file, Site site = Site::current());

namespace unchecked {
void openRead(TextFile& file);
void openReadFile(TextFile& file);
void create(TextFile& file);
void openAppend(TextFile& file);
[[nodiscard]] ShortString readString(TextFile& file, int maximum);
inline void skipLine(TextFile& file);
inline void skipChars(TextFile& file, int count);
[[nodiscard]] ShortString readLine(TextFile& file, int maximum);
[[nodiscard]] inline char readChar(TextFile& file);
void readCharArray(TextFile& file, char* array, int maximum);
[[nodiscard]] inline std::int32_t readInteger(TextFile& file);
[[nodiscard]] inline bool atEnd(TextFile& file);
[[nodiscard]] bool atPhysicalEnd(TextFile& file);
void writeString(TextFile& file, std::string_view text, int width = 0);
void writeChar(TextFile& file, char c, int width = 0);
void writeInteger(TextFile& file, std::int32_t value, int width = 0);
void writeFixed(TextFile& file, double value, int width, int decimals);
void writeLineEnd(TextFile& file);
void close(TextFile& file);
}  // namespace unchecked

// The out-of-line halves of the inline reads below: a refill, the end, a
// pending code or a file not open for reading.
[[nodiscard]] char readCharSlow(TextFile& file);
[[nodiscard]] bool atEndSlow(TextFile& file);
void skipLineSlow(TextFile& file);
void skipCharsSlow(TextFile& file, int count);
[[nodiscard]] std::int32_t readIntegerSlow(TextFile& file);

// The per-character fast paths: one test, then the window. fast is 0
// unless the file is open for reading.
[[nodiscard]] inline bool canReadBuffered(const TextFile& file) {
  return pendingError == 0 && file.pos < file.fast;
}

inline char unchecked::readChar(TextFile& file) {
  if (canReadBuffered(file)) return static_cast<char>(file.window[file.pos++]);
  return readCharSlow(file);
}

inline bool unchecked::atEnd(TextFile& file) {
  if (canReadBuffered(file)) return file.window[file.pos] == endOfText;
  return atEndSlow(file);
}

// The first mark at or after pos, or end.
inline std::uint32_t nextMark(const TextFile& file, std::uint32_t pos) {
  // Past the window's last word the marks are another window's, or none.
  if (pos >= file.end) return file.end;
  std::uint32_t word = pos / 64;
  std::uint64_t ahead = word < TextFile::markWords ? file.marks[word] >> (pos % 64) : 0;
  if (ahead != 0) return pos + static_cast<std::uint32_t>(std::countr_zero(ahead));
  while (++word * 64 < file.end) {
    if (file.marks[word] != 0) {
      return word * 64 + static_cast<std::uint32_t>(std::countr_zero(file.marks[word]));
    }
  }
  return file.end;
}

// A line that ends in CR LF inside the window, with no other control
// character before it than LFs right after a CR (which stop no line, and
// carry no mark): its end is the first mark at or after pos.
//
// The end of the next line is looked up here too, and kept (stopFrom,
// stopAt): it depends only on where that line starts, so the processor
// finds it while the caller is still reading the line's first characters,
// and the next skipLine has its answer ready.
inline void unchecked::skipLine(TextFile& file) {
  if (canReadBuffered(file)) {
    std::uint32_t at = file.stopAt;
    if (file.pos < file.stopFrom || file.pos > at) at = nextMark(file, file.pos);
    if (at + 2 <= file.fast && file.window[at] == 13 && file.window[at + 1] == 10) {
      std::uint32_t next = at + 2;
      file.pos = next;
      file.stopFrom = next;
      file.stopAt = nextMark(file, next);
      return;
    }
  }
  skipLineSlow(file);
}

inline void unchecked::skipChars(TextFile& file, int count) {
  if (count <= 0) return;
  if (pendingError == 0 && file.pos + static_cast<std::uint32_t>(count) <= file.fast) {
    file.pos += static_cast<std::uint32_t>(count);
    return;
  }
  skipCharsSlow(file, count);
}

// The number that readInteger reads at p when it is plain: up to seven
// blanks, then one to eight decimal digits, then a character of 32 or less.
// Loads eight bytes from p, and eight from the token on, and converts them
// without a loop (little-endian hosts; on others nothing is plain). Reads
// no byte beyond p + 15.
struct PlainNumber {
  std::uint32_t length = 0;  // blanks and digits; 0 when the number is not plain
  std::int32_t value = 0;
};

[[nodiscard]] inline PlainNumber plainNumberAt(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    std::uint64_t notBlank = w ^ 0x2020202020202020u;
    if (notBlank == 0) return {};
    unsigned blanks = static_cast<unsigned>(std::countr_zero(notBlank)) / 8;
    std::memcpy(&w, p + blanks, 8);  // the eight bytes from the token on
    // Each byte less '0': a digit is a byte below 10. A byte below '0'
    // borrows from the bytes after it, and one of 10 or more carries into
    // them below, but every byte up to the first that is no digit is exact.
    std::uint64_t t = w - 0x3030303030303030u;
    std::uint64_t notDigit = ((t + 0x7676767676767676u) | t) & 0x8080808080808080u;
    unsigned digits = static_cast<unsigned>(std::countr_zero(notDigit)) / 8;
    if (digits == 0 || p[blanks + digits] > 32) return {};
    std::uint64_t v = t << (8 * (8 - digits));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
    v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
    return {blanks + digits, static_cast<std::int32_t>(v)};
  } else {
    (void)p;
    return {};
  }
}

// A plain number inside the window is converted in place; anything else
// takes the general path.
inline std::int32_t unchecked::readInteger(TextFile& file) {
  if (pendingError == 0 && file.pos + 16 <= file.fast) {
    PlainNumber number = plainNumberAt(file.window + file.pos);
    if (number.length != 0) {
      file.pos += number.length;
      return number.value;
    }
  }
  return readIntegerSlow(file);
}

// Hands the lines that lie whole in the window, from the position on, to
// take(line, length) one after another, and moves the position past each
// line that take accepts (returns true for) and its CR LF. It stops at the
// first line that take refuses, that does not qualify or that the window
// does not hold whole, and leaves the position at its start, for the reads
// one by one. A line qualifies when none of its characters is 26 or less
// (length may be 0) and a CR LF ends it whose LF the file has recorded.
// line[0] may always be read: for an empty line it is the CR.
// The 16 bytes from the line's CR on are in the window, so take may load
// 16 bytes at any position of the line (plainNumberAt).
//
// For a line that qualifies, the reads one by one give what take can see
// in the line: readChar its characters, skipLine the position after its CR
// LF, readInteger a plain number inside it. Nothing is taken while a code
// is pending.
//
// The marks are walked one word at a time: a line's end is the lowest mark
// left in the word, and taking the line clears it, so that finding the next
// end does not wait for the position.
template <typename Take>
inline void takeWholeLines(TextFile& file, Take&& take) {
  if (pendingError != 0) return;
  const std::uint8_t* window = file.window;
  std::uint32_t pos = file.pos;
  std::uint32_t last = file.end >= 16 ? file.end - 16 : 0;  // the latest CR taken
  if (file.fast < last + 2) last = file.fast >= 2 ? file.fast - 2 : 0;
  // An LF right after a CR carries no mark: the reads one by one take a
  // line that starts with one.
  if (pos >= last || window[pos] == 10) return;
  // CR LF as one 16-bit load, in the host's byte order.
  constexpr std::uint16_t crLf = std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;
  const std::uint64_t* marks = file.marks;
  std::uint32_t word = pos / 64;
  std::uint64_t bits = marks[word] & (~std::uint64_t{0} << (pos % 64));
  std::uint64_t next = marks[word + 1];  // the marks of the word after it
  for (;;) {
    while (bits == 0) {
      // No mark up to last: what follows is for the reads one by one.
      ++word;
      if (word * 64 > last) {
        file.pos = pos;
        return;
      }
      bits = next;
      next = marks[word + 1];
    }
    std::uint32_t at = word * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
    std::uint16_t lineEnd;
    std::memcpy(&lineEnd, window + at, 2);
    if (at > last || lineEnd != crLf) break;
    if (!take(window + pos, at - pos)) break;
    pos = at + 2;
    bits &= bits - 1;  // the CR; its LF has no mark
    // A word used up gives way to the next one without a branch, which
    // would be a guess at every line (lines end anywhere in a word); the
    // next word's marks were loaded while this word's lines were taken.
    // (A mask rather than a condition, which a compiler may turn back into
    // a branch.)
    std::uint64_t usedUp = std::uint64_t{0} - std::uint64_t{bits == 0};
    bits |= next & usedUp;
    word += static_cast<std::uint32_t>(usedUp & 1);
    next = marks[word + 1];
  }
  file.pos = pos;
}

// The checked inline reads, made from the unchecked ones (see checked).
inline char readChar(TextFile& file, Site site) {
  return checked(site, 0, unchecked::readChar, file);
}

// The cast picks the text file's form: recordfile.h may have declared one
// for record files before.
inline bool atEnd(TextFile& file, Site site) {
  return checked(site, 0, static_cast<bool (*)(TextFile&)>(unchecked::atEnd), file);
}

inline void skipLine(TextFile& file, Site site) {
  checked(site, 0, unchecked::skipLine, file);
}

inline void skipChars(TextFile& file, int count, Site site) {
  checked(site, 0, unchecked::skipChars, file, count);
}

inline std::int32_t readInteger(TextFile& file, Site site) {
  return checked(site, 0, unchecked::readInteger, file);
}

// The fixed-point text of writeFixed, without alignment; returns its length.
// text needs room for 352 characters (the widest double, 11 decimals).
[[nodiscard]] int formatFixed(double value, int decimals, char* text);

}  // namespace rt

// Text files: files of lines, read and written character by character
// through a 128-character buffer, with the failure rules of rt/failure.h.
//
// Every operation here is checked: a failure ends the program through
// RunError, with the caller's line in the report. The same operations in
// rt::unchecked only record the failure in pendingError; they are meant for
// existence probes (unchecked::openRead, unchecked::close, then ioResult).
//
// Reading: CR ends a line, one LF right after it belongs to the line end,
// and character 26 is the logical end of the file. Writing: every line end
// is CR LF. While a code is pending, reads yield their empty value and
// writes do nothing; opens, close and erase still run.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/dosfile.h"
#include "rt/failure.h"
#include "rt/shortstring.h"

namespace rt {

inline constexpr char endOfText = 26;

enum class FileMode : std::uint8_t { closed, reading, writing };

struct TextFile;

// Hands buffered text on; returns a DOS error number or 0. The default
// writes to the host file; the console puts its own in standardOutput.
using HandOver = std::uint16_t (*)(TextFile& file, const std::uint8_t* data, std::uint32_t count);

struct TextFile {
  static constexpr std::uint32_t bufferSize = 128;

  char name[80] = {};  // at most 79 characters, zero-terminated
  FileMode mode = FileMode::closed;
  bool passOn = false;  // a character device: hand on after every write
  HostFile host;
  HandOver handOver = nullptr;  // nullptr: the host file
  std::uint32_t pos = 0;        // next character in buffer
  std::uint32_t end = 0;        // end of the characters read in
  std::uint8_t buffer[bufferSize];
  ReadAhead ahead;
};

extern TextFile standardInput;
extern TextFile standardOutput;

// Binds a name: its first 79 characters, up to a zero character.
void assign(TextFile& file, std::string_view name);

void openRead(TextFile& file, Site site = Site::current());
void create(TextFile& file, Site site = Site::current());
void openAppend(TextFile& file, Site site = Site::current());

ShortString readString(TextFile& file, int maximum, Site site = Site::current());
inline void skipLine(TextFile& file, Site site = Site::current());
// Passes over count characters, whatever they are: count readChar calls.
inline void skipChars(TextFile& file, int count, Site site = Site::current());
ShortString readLine(TextFile& file, int maximum, Site site = Site::current());
inline char readChar(TextFile& file, Site site = Site::current());
// Fills array (at least maximum + 1 bytes) and a zero byte after the text.
void readCharArray(TextFile& file, char* array, int maximum, Site site = Site::current());
inline std::int32_t readInteger(TextFile& file, Site site = Site::current());
inline bool atEnd(TextFile& file, Site site = Site::current());

void writeString(TextFile& file, std::string_view text, int width = 0, Site site = Site::current());
void writeChar(TextFile& file, char c, int width = 0, Site site = Site::current());
void writeInteger(TextFile& file, std::int32_t value, int width = 0, Site site = Site::current());
void writeFixed(TextFile& file, double value, int width, int decimals, Site site = Site::current());
void writeLineEnd(TextFile& file, Site site = Site::current());

void close(TextFile& file, Site site = Site::current());
void erase(TextFile& file, Site site = Site::current());

namespace unchecked {
void openRead(TextFile& file);
void create(TextFile& file);
void openAppend(TextFile& file);
ShortString readString(TextFile& file, int maximum);
void skipLine(TextFile& file);
void skipChars(TextFile& file, int count);
ShortString readLine(TextFile& file, int maximum);
inline char readChar(TextFile& file);
void readCharArray(TextFile& file, char* array, int maximum);
std::int32_t readInteger(TextFile& file);
inline bool atEnd(TextFile& file);
void writeString(TextFile& file, std::string_view text, int width = 0);
void writeChar(TextFile& file, char c, int width = 0);
void writeInteger(TextFile& file, std::int32_t value, int width = 0);
void writeFixed(TextFile& file, double value, int width, int decimals);
void writeLineEnd(TextFile& file);
void close(TextFile& file);
void erase(TextFile& file);
}  // namespace unchecked

// The out-of-line halves of the inline reads below: a refill, the end, a
// pending code or a file not open for reading.
char readCharSlow(TextFile& file);
bool atEndSlow(TextFile& file);

// The per-character fast paths: one test, then the buffer.
inline bool canReadBuffered(const TextFile& file) {
  return pendingError == 0 && file.mode == FileMode::reading && file.pos < file.end;
}

inline char unchecked::readChar(TextFile& file) {
  if (canReadBuffered(file)) return static_cast<char>(file.buffer[file.pos++]);
  return readCharSlow(file);
}

inline bool unchecked::atEnd(TextFile& file) {
  if (canReadBuffered(file)) return file.buffer[file.pos] == endOfText;
  return atEndSlow(file);
}

inline char readChar(TextFile& file, Site site) {
  char c = unchecked::readChar(file);
  if (pendingError != 0) RunError(pendingError, site);
  return c;
}

inline bool atEnd(TextFile& file, Site site) {
  bool end = unchecked::atEnd(file);
  if (pendingError != 0) RunError(pendingError, site);
  return end;
}

inline void skipLine(TextFile& file, Site site) {
  unchecked::skipLine(file);
  if (pendingError != 0) RunError(pendingError, site);
}

inline void skipChars(TextFile& file, int count, Site site) {
  unchecked::skipChars(file, count);
  if (pendingError != 0) RunError(pendingError, site);
}

inline std::int32_t readInteger(TextFile& file, Site site) {
  std::int32_t value = unchecked::readInteger(file);
  if (pendingError != 0) RunError(pendingError, site);
  return value;
}

// The fixed-point text of writeFixed, without alignment; returns its length.
// text needs room for 352 characters (the widest double, 11 decimals).
int formatFixed(double value, int decimals, char* text);

}  // namespace rt

// Text files: files of lines, read and written character by character
// through a 128-character buffer, with the failure rules of failure.h.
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

#include "dosfile.h"
#include "failure.h"
#include "shortstring.h"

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
void skipLine(TextFile& file, Site site = Site::current());
ShortString readLine(TextFile& file, int maximum, Site site = Site::current());
char readChar(TextFile& file, Site site = Site::current());
// Fills array (at least maximum + 1 bytes) and a zero byte after the text.
void readCharArray(TextFile& file, char* array, int maximum, Site site = Site::current());
std::int32_t readInteger(TextFile& file, Site site = Site::current());
bool atEnd(TextFile& file, Site site = Site::current());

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
ShortString readLine(TextFile& file, int maximum);
char readChar(TextFile& file);
void readCharArray(TextFile& file, char* array, int maximum);
std::int32_t readInteger(TextFile& file);
bool atEnd(TextFile& file);
void writeString(TextFile& file, std::string_view text, int width = 0);
void writeChar(TextFile& file, char c, int width = 0);
void writeInteger(TextFile& file, std::int32_t value, int width = 0);
void writeFixed(TextFile& file, double value, int width, int decimals);
void writeLineEnd(TextFile& file);
void close(TextFile& file);
void erase(TextFile& file);
}  // namespace unchecked

// The fixed-point text of writeFixed, without alignment; returns its length.
// text needs room for 352 characters (the widest double, 11 decimals).
int formatFixed(double value, int decimals, char* text);

}  // namespace rt

// Text files: binding, opening, closing and erasing, and the checked forms.
#include "rt/textfile.h"

#include <cstring>

#include "textbuffer.h"

namespace rt {

TextFile standardInput;
TextFile standardOutput;

namespace {

void copyName(char (&to)[80], std::string_view name) {
  std::size_t n = 0;
  while (n < name.size() && n < 79 && name[n] != '\0') {
    to[n] = name[n];
    ++n;
  }
  to[n] = '\0';
}

void resetBuffer(TextFile& file) {
  file.pos = 0;
  file.end = 0;
  file.ahead.pos = 0;
  file.ahead.end = 0;
}

// Opens the host side; on failure the file stays closed with the code pending.
bool openHost(TextFile& file, OpenMode mode, int standardStream) {
  if (file.mode != FileMode::closed) unchecked::close(file);
  resetBuffer(file);
  if (file.name[0] == '\0') {
    file.host = dosStandardStream(standardStream);
    return true;
  }
  if (std::uint16_t code = dosOpen(file.name, mode, file.host); code != 0) {
    setError(code);
    return false;
  }
  return true;
}

// Characters of standard input that a closed file had read but not used.
// The next file opened on standard input starts with them, so that text
// read in turn by two files (a configuration, then a log) is not lost in
// the first one's buffer.
struct InputCarry {
  std::uint32_t count = 0;
  std::uint8_t data[TextFile::bufferSize];
};
InputCarry inputCarry;

void keepUnreadInput(TextFile& file) {
  inputCarry.count = file.end - file.pos;
  std::memcpy(inputCarry.data, file.buffer + file.pos, inputCarry.count);
}

void takeUnreadInput(TextFile& file) {
  std::memcpy(file.buffer, inputCarry.data, inputCarry.count);
  file.pos = 0;
  file.end = inputCarry.count;
  inputCarry.count = 0;
}

void startWriting(TextFile& file) {
  file.mode = FileMode::writing;
  file.passOn = file.host.kind == HostKind::device;
}

}  // namespace

void assign(TextFile& file, std::string_view name) {
  copyName(file.name, name);
  file.mode = FileMode::closed;
  file.passOn = false;
  file.host = HostFile{};
  file.handOver = nullptr;
  resetBuffer(file);
}

namespace unchecked {

void openRead(TextFile& file) {
  if (!openHost(file, OpenMode::readOnly, 0)) return;
  file.mode = FileMode::reading;
  if (file.host.standard) takeUnreadInput(file);
}

void create(TextFile& file) {
  if (openHost(file, OpenMode::createTruncate, 1)) startWriting(file);
}

void openAppend(TextFile& file) {
  if (!openHost(file, OpenMode::readWrite, 1)) return;
  if (!file.host.standard) {
    std::uint32_t end = 0;
    if (std::uint16_t code = dosSeekEnd(file.host, end); code != 0) {
      dosClose(file.host);
      setError(code);
      return;
    }
  }
  startWriting(file);
}

void close(TextFile& file) {
  if (file.mode == FileMode::closed) {
    setError(err::fileNotOpen);
    return;
  }
  if (file.mode == FileMode::writing && file.pos > 0) handOverBuffer(file);
  if (file.mode == FileMode::reading && file.host.standard) keepUnreadInput(file);
  if (std::uint16_t code = dosClose(file.host); code != 0) setError(code);
  file.mode = FileMode::closed;
  file.passOn = false;
  resetBuffer(file);
}

void erase(TextFile& file) {
  if (std::uint16_t code = dosErase(file.name); code != 0) setError(code);
}

}  // namespace unchecked

void openRead(TextFile& file, Site site) {
  unchecked::openRead(file);
  check(site);
}
void create(TextFile& file, Site site) {
  unchecked::create(file);
  check(site);
}
void openAppend(TextFile& file, Site site) {
  unchecked::openAppend(file);
  check(site);
}
ShortString readString(TextFile& file, int maximum, Site site) {
  ShortString s = unchecked::readString(file, maximum);
  check(site);
  return s;
}
ShortString readLine(TextFile& file, int maximum, Site site) {
  ShortString s = unchecked::readLine(file, maximum);
  check(site);
  return s;
}
void readCharArray(TextFile& file, char* array, int maximum, Site site) {
  unchecked::readCharArray(file, array, maximum);
  check(site);
}
void writeString(TextFile& file, std::string_view text, int width, Site site) {
  unchecked::writeString(file, text, width);
  check(site);
}
void writeChar(TextFile& file, char c, int width, Site site) {
  unchecked::writeChar(file, c, width);
  check(site);
}
void writeInteger(TextFile& file, std::int32_t value, int width, Site site) {
  unchecked::writeInteger(file, value, width);
  check(site);
}
void writeFixed(TextFile& file, double value, int width, int decimals, Site site) {
  unchecked::writeFixed(file, value, width, decimals);
  check(site);
}
void writeLineEnd(TextFile& file, Site site) {
  unchecked::writeLineEnd(file);
  check(site);
}
void close(TextFile& file, Site site) {
  unchecked::close(file);
  check(site);
}
void erase(TextFile& file, Site site) {
  unchecked::erase(file);
  check(site);
}

}  // namespace rt

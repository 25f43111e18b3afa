// Text files: binding, opening and closing, and the checked forms.
#include "rt/textfile.h"

#include <cstring>

#include "dosname.h"
#include "textbuffer.h"

namespace rt {

TextFile standardInput;
TextFile standardOutput;

namespace {

void resetBuffer(TextFile& file) {
  file.pos = 0;
  file.end = 0;
  file.fast = 0;
  file.window = file.buffer;
  file.windowLimit = file.buffer + TextFile::bufferSize;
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
  std::uint8_t before = 0;  // the character before them
  std::uint8_t data[TextFile::bufferSize];
};
InputCarry inputCarry;

void keepUnreadInput(TextFile& file) {
  inputCarry.count = file.end - file.pos;
  inputCarry.before = file.pos > 0 ? file.window[file.pos - 1] : file.before;
  std::memcpy(inputCarry.data, file.window + file.pos, inputCarry.count);
}

void takeUnreadInput(TextFile& file) {
  // Even with nothing left over, the last character read decides whether an
  // LF that comes next ends a CR LF or stands alone.
  file.before = inputCarry.before;
  if (inputCarry.count == 0) return;
  std::memcpy(file.buffer, inputCarry.data, inputCarry.count);
  file.pos = 0;
  file.end = inputCarry.count;
  inputCarry.count = 0;
  startWindow(file);
}

void startWriting(TextFile& file) {
  file.mode = FileMode::writing;
  file.passOn = file.host.kind == HostKind::device;
}

}  // namespace

void assign(TextFile& file, std::string_view name) {
  bindName(file.name, name);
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
  startReading(file);
  if (file.host.standard) takeUnreadInput(file);
}

void openReadFile(TextFile& file) {
  if (file.name[0] == '\0') {
    if (file.mode != FileMode::closed) unchecked::close(file);
    setError(err::notAFile);
    return;
  }
  if (!openHost(file, OpenMode::readOnlyFile, 0)) return;
  file.mode = FileMode::reading;
  startReading(file);
}

void create(TextFile& file) {
  if (openHost(file, OpenMode::createTruncate, 1)) startWriting(file);
}

void openAppend(TextFile& file) {
  if (!openHost(file, OpenMode::readWrite, 1)) return;
  if (!file.host.standard) {
    std::uint32_t end = 0;
    if (std::uint16_t code = dosSeekEnd(file.host, end); code != 0) {
      (void)dosClose(file.host);  // the seek's failure is the one to report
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
  if (file.mode == FileMode::reading) {
    settleLineEnds(file);
    if (file.host.standard) keepUnreadInput(file);
  }
  if (std::uint16_t code = dosClose(file.host); code != 0) setError(code);
  file.mode = FileMode::closed;
  file.passOn = false;
  resetBuffer(file);
}

bool atPhysicalEnd(TextFile& file) {
  if (pendingError != 0) return true;
  if (file.mode != FileMode::reading) {
    setError(err::notOpenForReading);
    return true;
  }
  return peekChar(file) < 0;
}

}  // namespace unchecked

namespace {

// What an empty name stands for in a failure report.
constexpr int input = 0;
constexpr int output = 1;

}  // namespace

// The checked forms, made from the unchecked ones (see checked). The two
// that return a short string are written out: GCC copies a 256-byte result
// once more when it comes back through checked.
void openRead(TextFile& file, Site site) {
  checked(site, input, unchecked::openRead, file);
}
void openReadFile(TextFile& file, Site site) {
  checked(site, input, unchecked::openReadFile, file);
}
std::uint16_t openReadFileExcept(TextFile& file, std::initializer_list<std::uint16_t> givenBack,
                                 Site site) {
  unchecked::openReadFile(file);
  std::uint16_t code = ioResult();
  for (std::uint16_t given : givenBack) {
    if (code == given) return code;
  }
  if (code != 0) RunErrorOn(code, file.name, input, site);
  return 0;
}
void create(TextFile& file, Site site) {
  checked(site, output, unchecked::create, file);
}
void openAppend(TextFile& file, Site site) {
  checked(site, output, unchecked::openAppend, file);
}
ShortString readString(TextFile& file, int maximum, Site site) {
  ShortString s = unchecked::readString(file, maximum);
  checkOn(file.name, input, site);
  return s;
}
ShortString readLine(TextFile& file, int maximum, Site site) {
  ShortString s = unchecked::readLine(file, maximum);
  checkOn(file.name, input, site);
  return s;
}
void readCharArray(TextFile& file, char* array, int maximum, Site site) {
  checked(site, input, unchecked::readCharArray, file, array, maximum);
}
void writeString(TextFile& file, std::string_view text, int width, Site site) {
  checked(site, output, unchecked::writeString, file, text, width);
}
void writeChar(TextFile& file, char c, int width, Site site) {
  checked(site, output, unchecked::writeChar, file, c, width);
}
void writeInteger(TextFile& file, std::int32_t value, int width, Site site) {
  checked(site, output, unchecked::writeInteger, file, value, width);
}
void writeFixed(TextFile& file, double value, int width, int decimals, Site site) {
  checked(site, output, unchecked::writeFixed, file, value, width, decimals);
}
void writeLineEnd(TextFile& file, Site site) {
  checked(site, output, unchecked::writeLineEnd, file);
}
void close(TextFile& file, Site site) {
  // Taken before the close, which forgets what the file was open for.
  int stream = file.mode == FileMode::reading ? input : output;
  checked(site, stream, unchecked::close, file);
}
bool atPhysicalEnd(TextFile& file, Site site) {
  return checked(site, input, unchecked::atPhysicalEnd, file);
}

}  // namespace rt

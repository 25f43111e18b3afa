// A reference reader of text files: the reading rules applied to the bytes
// of a whole file held in memory, with no buffer. The fuzz targets compare
// the runtime's reads (and the programs' readers) with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// The CR LF twin of a text: a CR before every LF that follows none. Under
// DOS_LINE_ENDS=any a text reads as its twin does.
inline std::string crLfTwin(std::string_view text) {
  std::string twin;
  twin.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) twin += '\r';
    twin += text[i];
  }
  return twin;
}

struct TextModel {
  static constexpr char cr = 13, lf = 10, eof = 26;

  std::string_view bytes;
  std::size_t pos = 0;
  std::uint16_t pending = 0;  // as pendingError: reads do nothing while set

  // The line ends passed over since the open at openedAt: an LF after a CR,
  // an LF after anything else (or first of all the bytes).
  std::size_t openedAt = 0;
  std::size_t scanned = 0;
  bool crLf = false, loneLf = false;

  void open() {
    openedAt = scanned = pos;
    crLf = loneLf = false;
  }
  void recordLineEnds() {
    for (; scanned < pos; ++scanned) {
      if (bytes[scanned] != lf) continue;
      (scanned > 0 && bytes[scanned - 1] == cr ? crLf : loneLf) = true;
    }
  }
  bool stopsLine(char c) const { return c == cr || c == eof; }

  bool physicalEnd() const { return pos >= bytes.size(); }
  int next() const { return physicalEnd() ? -1 : static_cast<unsigned char>(bytes[pos]); }

  // Up to CR, 26, the maximum or the physical end; the stop stays unread.
  std::string readString(int maximum) {
    std::string s;
    if (pending != 0) return s;
    while (static_cast<int>(s.size()) < maximum && !physicalEnd() && !stopsLine(bytes[pos])) {
      s += bytes[pos++];
    }
    return s;
  }

  void skipLine() {
    if (pending != 0) return;
    while (!physicalEnd() && !stopsLine(bytes[pos])) ++pos;
    if (physicalEnd() || bytes[pos] == eof) return;
    ++pos;
    if (!physicalEnd() && bytes[pos] == lf) ++pos;
  }

  std::string readLine(int maximum) {
    std::string s = readString(maximum);
    skipLine();
    return s;
  }

  char readChar() {
    if (pending != 0 || physicalEnd()) return eof;
    return bytes[pos++];
  }

  // count readChar calls: at the physical end nothing more moves.
  void skipChars(int count) {
    if (pending != 0 || count <= 0) return;
    std::size_t left = bytes.size() - pos;
    pos += static_cast<std::size_t>(count) < left ? static_cast<std::size_t>(count) : left;
  }

  bool atEnd() const { return pending != 0 || physicalEnd() || bytes[pos] == eof; }

  std::int32_t readInteger() {
    if (pending != 0) return 0;
    while (!physicalEnd() && next() <= 32 && bytes[pos] != eof) ++pos;
    if (physicalEnd() || bytes[pos] == eof) return 0;
    std::string token;
    while (token.size() < 32 && !physicalEnd() && next() > 32) token += bytes[pos++];
    std::int32_t value = 0;
    if (!convert(token, value)) {
      pending = 106;
      return 0;
    }
    return value;
  }

  std::uint16_t ioResult() {
    std::uint16_t code = pending;
    pending = 0;
    return code;
  }

  // The token forms: [+|-] digits, or [+|-] "$" hex digits. Ranges are
  // checked on the digit strings (no arithmetic that could overflow).
  static bool convert(std::string_view token, std::int32_t& value) {
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
      negative = token[0] == '-';
      token.remove_prefix(1);
    }
    bool hex = !token.empty() && token[0] == '$';
    if (hex) token.remove_prefix(1);
    if (token.empty()) return false;
    for (char c : token) {
      bool digit = c >= '0' && c <= '9';
      bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!digit && !(hex && letter)) return false;
    }
    while (token.size() > 1 && token[0] == '0') token.remove_prefix(1);
    if (hex) {
      if (token.size() > 8) return false;
      std::uint32_t bits = 0;
      for (char c : token) {
        unsigned d = c <= '9' ? static_cast<unsigned>(c - '0')
                              : static_cast<unsigned>((c | 0x20) - 'a' + 10);
        bits = bits << 4 | d;
      }
      if (negative) bits = ~bits + 1;
      value = static_cast<std::int32_t>(bits);
      return true;
    }
    std::string_view limit = negative ? "2147483648" : "2147483647";
    if (token.size() > limit.size() || (token.size() == limit.size() && token > limit)) {
      return false;
    }
    std::int64_t magnitude = 0;
    for (char c : token) magnitude = magnitude * 10 + (c - '0');
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
  }
};

}  // namespace fuzz

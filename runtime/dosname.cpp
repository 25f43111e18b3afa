/*
 * Takes DOS names apart, compares and respells them, and joins pieces onto host paths. A parsed
 * name only points into the caller's text, which must therefore outlive it. Letters are folded by
 * ASCII arithmetic, so the C locale has no say. Both append functions expect length to match the
 * zero-terminated path, and a refused append leaves both as they were.
 */
#include "dosname.h"

#include <cstdlib>
#include <cstring>

#include "rt/settings.h"

namespace rt {

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}
char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool parseDosName(const char* name, ParsedName& parsed) {
  parsed = ParsedName{};
  const char* p = name;
  char first = upperAscii(p[0]);
  // Reading p[1] stays inside the text, since p[0] is a letter and not the terminator.
  if (first >= 'A' && first <= 'Z' && p[1] == ':') {
    parsed.drive = first;
    p += 2;
  }
  // Judged after the drive is skipped: "C:\A" is absolute, while "C:A" has a drive but is not.
  parsed.absolute = isSeparator(*p);
  while (*p != '\0') {
    while (isSeparator(*p)) ++p;
    if (*p == '\0') break;
    const char* start = p;
    while (*p != '\0' && !isSeparator(*p)) ++p;
    // Tested only once another component is found, so exactly 64 pass and trailing separators do
    // no harm.
    if (parsed.count == maxComponents) return false;
    parsed.components[parsed.count++] = {start, static_cast<std::size_t>(p - start)};
  }
  return true;
}

NameCase parseNameCase(const char* setting) {
  if (setting == nullptr) return NameCase::asIs;
  auto is = [setting](const char* word) {
    return sameNameIgnoringCase(setting, std::strlen(setting), word, std::strlen(word));
  };
  if (is("lower")) return NameCase::lower;
  if (is("upper")) return NameCase::upper;
  return NameCase::asIs;
}

NameCase newNameCase() {
  return parseNameCase(settingValue("DOS_NAME_CASE"));
}

bool sameNameIgnoringCase(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
  if (aLength != bLength) return false;
  for (std::size_t i = 0; i < aLength; ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

std::size_t spellNewName(const char* text, std::size_t length, NameCase nameCase, char* out,
                         std::size_t outSize) {
  // Keeps one byte for the terminator and cuts a longer name silently; outSize must be at least 1,
  // or the subtraction wraps around.
  std::size_t n = length < outSize - 1 ? length : outSize - 1;
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[i];
    out[i] = nameCase == NameCase::lower   ? lowerAscii(c)
             : nameCase == NameCase::upper ? upperAscii(c)
                                           : c;
  }
  out[n] = '\0';
  return n;
}

int appendText(char* path, std::size_t& length, const char* text) {
  std::size_t n = std::strlen(text);
  // The 1 is the terminator: at length 4090, five more characters fit and six do not.
  if (length + n + 1 > hostPathMax) return -1;
  std::memcpy(path + length, text, n + 1);
  length += n;
  return 0;
}

int appendComponent(char* path, std::size_t& length, const char* text, std::size_t textLength) {
  // Joining "srv" to "/" gives "/srv", and an empty path gets no leading separator.
  bool slash = length > 0 && path[length - 1] != '/' && path[length - 1] != '\\';
  if (length + (slash ? 1 : 0) + textLength + 1 > hostPathMax) return -1;
  if (slash) path[length++] = hostPathSeparator();
  std::memcpy(path + length, text, textLength);
  length += textLength;
  path[length] = '\0';
  return 0;
}

}  // namespace rt

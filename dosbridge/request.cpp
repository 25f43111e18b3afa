/*
 * Parses spool file names and request text, and builds the names and bytes that go back. A
 * directory entry goes through requestName, and the stem and letter case it yields are what the
 * four name functions build on. A request's text goes through requestedControlFile and then
 * allowedControlFile, which matches it against the permitted list. No function here touches the
 * file system or keeps state.
 */
#include "request.h"

namespace dosbridge {

namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// A character that a DOS file name may hold (besides letters and digits,
// the punctuation DOS allowed); never a separator, a dot or a blank.
bool dosNameCharacter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // The unsigned copy matters: where char is signed, bytes above 127 would compare as negative.
  return u > 127 || std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

std::string withExtension(const RequestName& request, std::string_view extension) {
  std::string name = request.stem + '.';
  // The lowering is plain arithmetic, so the extension must be passed in capitals: 'R' becomes
  // 'r'.
  for (char c : extension) name += request.lowerCase ? static_cast<char>(c - 'A' + 'a') : c;
  return name;
}

char separatorsAlike(char c) {
  return c == '/' ? '\\' : upper(c);
}

}  // namespace

std::optional<RequestName> requestName(std::string_view fileName) {
  std::size_t dot = fileName.find('.');
  // A name without a dot gives npos, which the test against 8 also rejects. NODE1.REQ has its dot
  // at 5 and size 9, so it passes.
  if (dot == 0 || dot > 8 || fileName.size() != dot + 4) return std::nullopt;
  std::string_view stem = fileName.substr(0, dot);
  for (char c : stem) {
    if (!dosNameCharacter(c)) return std::nullopt;
  }
  std::string_view extension = fileName.substr(dot + 1);
  RequestName request;
  request.stem = stem;
  if (sameLetters(extension, "REQ")) {
    request.state = RequestState::waiting;
  } else if (sameLetters(extension, "RUN")) {
    request.state = RequestState::taken;
  } else {
    return std::nullopt;
  }
  // The first letter alone decides, so "Req" counts as capitals.
  request.lowerCase = extension[0] >= 'a' && extension[0] <= 'z';
  return request;
}

std::string waitingName(const RequestName& request) {
  return withExtension(request, "REQ");
}

std::string takenName(const RequestName& request) {
  return withExtension(request, "RUN");
}

std::string answerName(const RequestName& request) {
  return withExtension(request, "COM");
}

std::string unfinishedAnswerName(const RequestName& request) {
  return withExtension(request, "ANS");
}

std::optional<std::string> requestedControlFile(std::string_view contents) {
  // Byte 1A is the DOS end-of-text mark. With no terminator, end is npos and substr takes
  // everything.
  std::size_t end = contents.find_first_of("\r\n\x1a");
  std::string_view line = contents.substr(0, end);
  std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  line = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
  for (char c : line) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return std::nullopt;
  }
  return std::string(line);
}

// The result points into the list, so the caller gets the list's spelling, not the request's, and
// the list must outlive it.
const std::string* allowedControlFile(std::string_view requested,
                                      std::span<const std::string> allowed) {
  for (const std::string& name : allowed) {
    if (name.size() != requested.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < name.size(); ++i) {
      same = separatorsAlike(name[i]) == separatorsAlike(requested[i]);
    }
    if (same) return &name;
  }
  return nullptr;
}

std::array<char, 5> answerProgram(unsigned char exitCode) {
  // The word is little-endian, so the exit code lands in AL and 4C in AH: code 5 gives B8 05 4C CD
  // 21.
  return {static_cast<char>(0xB8), static_cast<char>(exitCode), 0x4C, static_cast<char>(0xCD),
          0x21};
}

}  // namespace dosbridge

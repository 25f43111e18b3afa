// Causes of failures in words, built in fixed buffers.
#include "rt/failurecause.h"

#include <cstdio>
#include <cstring>

#include "badnumber.h"
#include "dosname.h"
#include "namefacts.h"
#include "rt/diagnostic.h"
#include "rt/doserror.h"
#include "rt/dosfile.h"
#include "rt/program.h"

namespace rt {

namespace {

// Appends to a zero-terminated text of fixed size, cutting what does not fit.
struct TextOut {
  char* text;
  std::size_t size;
  std::size_t length = 0;

  TextOut(char* t, std::size_t s) : text(t), size(s) {
    if (size > 0) text[0] = '\0';
  }
  void add(std::string_view part) {
    if (size == 0) return;
    for (char c : part) {
      if (length + 1 >= size) break;
      text[length++] = c;
    }
    text[length] = '\0';
  }
};

struct Meaning {
  std::uint16_t code;
  const char* words;
};

// The numbers of the report, as the manual pages list them.
constexpr Meaning meanings[] = {
    {2, "file not found"},
    {3, "path not found"},
    {4, "too many open files"},
    {5, "access denied"},
    {6, "invalid handle (the stream is closed)"},
    {8, "not enough memory"},
    {12, "not a file: a pipe, socket or device, which an unattended run does not read"},
    {25, "seek error"},
    {31, "general failure"},
    {32, "sharing violation: the file is in use"},
    {33, "lock violation: the file is in use"},
    {80, "file exists"},
    {87, "invalid parameter"},
    {100, "read failure: the file ends inside a record"},
    {101, "write failure: the disk is full or the file-size limit is reached"},
    {103, "file not open"},
    {104, "file not open for reading"},
    {105, "file not open for writing"},
    {106, "bad numeric format: a number that cannot be read"},
    {150, "write-protected (a read-only file system)"},
    {152, "drive not ready"},
    {154, "data error"},
    {158, "sector not found"},
    {160, "write fault (the device failed, or the reader of a pipe has gone)"},
    {161, "read fault"},
    {162, "general failure (an input/output error)"},
    {200, "division by zero"},
    {201, "value out of range"},
    {205, "floating-point overflow"},
    {215, "arithmetic overflow"},
};

const char* meaningOf(std::uint16_t code) {
  for (const Meaning& m : meanings) {
    if (m.code == code) return m.words;
  }
  return nullptr;
}

bool isStandardName(std::string_view dosName) {
  return dosName.empty();
}

// The host path without its last part: the directory that holds it.
void addDirectoryOf(TextOut& out, std::string_view hostPath) {
  std::size_t slash = hostPath.find_last_of("/\\");
  if (slash == std::string_view::npos) {
    out.add(".");
  } else {
    out.add(hostPath.substr(0, slash == 0 || hostPath[slash - 1] == ':' ? slash + 1 : slash));
  }
}

// Why an existing entry refuses access. Mode bits refuse a user other
// than root what they do not grant: reading, or writing.
const char* accessCause(const NameFacts& facts) {
  if (facts.directory)
    return facts.unreadable ? ": the directory may not be read" : ": it is a directory";
  if (facts.unreadable) {
    return facts.readOnly || facts.unwritable ? ": the file may not be read or written"
                                              : ": the file may not be read";
  }
  return facts.readOnly     ? ": the file is read-only"
         : facts.unwritable ? ": the file may not be written"
                            : ": the host does not permit it";
}

// What the host shows for the name, where it adds to the number's meaning.
void addNameFacts(TextOut& out, std::uint16_t code, const NameFacts& facts) {
  switch (facts.problem) {
    case NameProblem::unmappedDrive: {
      char drive[2] = {facts.drive, '\0'};
      out.add("drive ");
      out.add(drive);
      out.add(": is not mapped; set DOS_DRIVE_");
      out.add(drive);
      out.add(" to its host directory");
      return;
    }
    case NameProblem::tooLong:
      out.add("path not found: the name is too long for the host");
      return;
    case NameProblem::missingDirectory:
      out.add("path not found: no directory ");
      out.add(facts.hostPath);
      return;
    case NameProblem::notDirectory:
      out.add("path not found: ");
      out.add(facts.hostPath);
      out.add(" is not a directory");
      return;
    case NameProblem::unreadableDirectory:
      out.add("path not found: directory ");
      out.add(facts.hostPath);
      out.add(" cannot be read");
      return;
    case NameProblem::none:
      break;
  }
  if (code == err::pathNotFound && !facts.exists && facts.hostPath[0] != '\0') {
    // The name itself is the directory that is missing (a directory listed).
    out.add("path not found: no directory ");
    out.add(facts.hostPath);
    return;
  }
  if (code == err::accessDenied && !facts.directory && !facts.readOnly && !facts.unreadable) {
    // DOS says 5 for a disk without room for a new entry, and for a
    // directory that may not be written or read: the cause is not the file.
    if (facts.diskFull) {
      out.add("the disk is full: no room for a new file (no free blocks or inodes)");
      return;
    }
    if (facts.directoryLocked || facts.directoryClosed) {
      out.add("access denied: the directory ");
      addDirectoryOf(out, facts.hostPath);
      out.add(!facts.directoryClosed  ? " may not be written"
              : facts.directoryLocked ? " may not be read or written"
                                      : " may not be read");
      return;
    }
  }
  out.add(meaningOf(code));
  if (code == err::accessDenied && facts.exists) out.add(accessCause(facts));
}

// Only a failure to find or open a file depends on what the name is.
bool aboutTheName(std::uint16_t code) {
  return code == err::fileNotFound || code == err::pathNotFound || code == err::accessDenied;
}

// The name as the program bound it, and what the host shows for it now.
struct LookedUp {
  char name[80];
  NameFacts facts;
};

void lookUp(std::string_view dosName, LookedUp& l) {
  bindName(l.name, dosName);
  dosExamineName(l.name, l.facts);
}

// The cause; name is null when the cause does not depend on a name.
void addCause(TextOut& out, std::uint16_t code, const LookedUp* name) {
  const char* meaning = meaningOf(code);
  if (meaning == nullptr) {
    char number[24];
    std::snprintf(number, sizeof number, "error %u", static_cast<unsigned>(code));
    out.add(number);
  } else if (name == nullptr) {
    out.add(meaning);
  } else {
    addNameFacts(out, code, name->facts);
  }
}

void addFile(TextOut& out, const LookedUp& name) {
  out.add(name.name);
  if (name.facts.problem == NameProblem::none && name.facts.hostPath[0] != '\0') {
    out.add(" (");
    out.add(name.facts.hostPath);
    out.add(")");
  }
}

void addStandardStream(TextOut& out, int standardStream) {
  out.add(standardStream == 0 ? "standard input" : "standard output");
}

// A program's one argument that starts with "-" and names no file is most
// likely a misspelt option ("--chek", "-v"): the line says so, beside the
// report of the missing file, which stays as it was.
bool looksLikeOption(std::uint16_t code, std::string_view dosName) {
  if (code != err::fileNotFound && code != err::pathNotFound) return false;
  if (dosName.size() < 2 || dosName[0] != '-') return false;
  return programArgument(1).view() == dosName;
}

// The last token that readInteger could not take, and where it ended.
bool badNumberKnown = false;
BadNumber badNumber;

std::string_view numberField;  // what readNumberField reads, while it reads
char explanation[160];
std::size_t explanationLength = 0;

bool isDigit(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return true;
  return hexadecimal && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
}

// A token that has a number's form (a sign, then digits, or "$" and
// hexadecimal digits) and that readInteger still refused is too large.
bool hasNumberForm(std::string_view token) {
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
  bool hexadecimal = !token.empty() && token[0] == '$';
  if (hexadecimal) token.remove_prefix(1);
  if (token.empty()) return false;
  for (char c : token) {
    if (!isDigit(c, hexadecimal)) return false;
  }
  return true;
}

// The line, counted from 1, on which the token began: the line ends among
// the bytes read so far, less those not yet consumed. 0 when the file
// cannot be read again.
std::uint32_t lineOfBadNumber() {
  if (!badNumber.onDisk) return 0;
  HostFile file;
  if (dosOpen(badNumber.name, OpenMode::readOnly, file) != 0) return 0;
  std::uint8_t block[4096];
  std::uint64_t left = badNumber.bytesRead;
  std::uint64_t ends = 0;
  std::uint8_t before = 0;
  while (left > 0) {
    std::uint32_t got = 0;
    std::uint32_t ask = left < sizeof block ? static_cast<std::uint32_t>(left) : sizeof block;
    if (dosRead(file, block, ask, got) != 0 || got == 0) break;
    for (std::uint32_t i = 0; i < got; ++i) {
      std::uint8_t c = block[i];
      if (c == 13 || (c == 10 && before != 13 && badNumber.lfAsCrLf)) ++ends;
      before = c;
    }
    left -= got;
  }
  (void)dosClose(file);
  if (left != 0 || ends < badNumber.endsAfter) return 0;
  return static_cast<std::uint32_t>(ends - badNumber.endsAfter + 1);
}

// "bad numeric format: the file size "98,304" is not a whole number".
void addBadNumber(TextOut& out) {
  std::string_view token(badNumber.token, badNumber.length);
  out.add("bad numeric format: ");
  out.add(numberField.empty() ? "the text" : numberField);
  out.add(" \"");
  out.add(token);
  out.add(hasNumberForm(token) ? "\" does not fit in 32 bits" : "\" is not a whole number");
}

void addLine(TextOut& out, std::uint32_t line) {
  char text[32];
  std::snprintf(text, sizeof text, ", line %u", static_cast<unsigned>(line));
  out.add(text);
}

}  // namespace

void noteBadNumber(const BadNumber& number) {
  badNumber = number;
  badNumberKnown = true;
}

void nameNumberField(std::string_view field) {
  numberField = field;
}

void explainNextFailure(std::string_view cause) {
  TextOut out(explanation, sizeof explanation);
  out.add(cause);
  explanationLength = out.length;
}

std::size_t describeCause(std::uint16_t code, std::string_view dosName, char* text,
                          std::size_t size) {
  TextOut out(text, size);
  if (!aboutTheName(code) || isStandardName(dosName) || meaningOf(code) == nullptr) {
    addCause(out, code, nullptr);
    return out.length;
  }
  LookedUp name;
  lookUp(dosName, name);
  addCause(out, code, &name);
  return out.length;
}

std::size_t describeFile(std::string_view dosName, int standardStream, char* text,
                         std::size_t size) {
  TextOut out(text, size);
  if (isStandardName(dosName)) {
    addStandardStream(out, standardStream);
    return out.length;
  }
  LookedUp name;
  lookUp(dosName, name);
  addFile(out, name);
  return out.length;
}

void writeFailureDiagnostic(std::uint16_t code, bool hasFile, std::string_view dosName,
                            int standardStream, std::string_view after) {
  if (diagnosticsMuted()) return;  // nothing to look up on the host
  char cause[hostPathMax + 96];
  TextOut causeOut(cause, sizeof cause);
  if (!hasFile) {
    addCause(causeOut, code, nullptr);
    writeDiagnostic({{cause, causeOut.length}, after});
    return;
  }
  char file[hostPathMax + 96];
  TextOut fileOut(file, sizeof file);
  char bound[80];
  bindName(bound, dosName);
  bool badNumberHere =
      code == err::badNumericFormat && badNumberKnown && std::strcmp(bound, badNumber.name) == 0;
  if (explanationLength != 0 || badNumberHere) {
    if (isStandardName(dosName)) {
      addStandardStream(fileOut, standardStream);
    } else {
      LookedUp name;
      lookUp(dosName, name);
      addFile(fileOut, name);
    }
    if (explanationLength != 0) {
      causeOut.add({explanation, explanationLength});
      explanationLength = 0;
    } else {
      if (std::uint32_t line = lineOfBadNumber(); line != 0) addLine(fileOut, line);
      addBadNumber(causeOut);
      badNumberKnown = false;
    }
  } else if (isStandardName(dosName)) {
    addStandardStream(fileOut, standardStream);
    addCause(causeOut, code, nullptr);
  } else {
    // One look at the host serves both halves of the line, so they agree.
    LookedUp name;
    lookUp(dosName, name);
    addFile(fileOut, name);
    addCause(causeOut, code, aboutTheName(code) ? &name : nullptr);
    if (looksLikeOption(code, dosName)) causeOut.add("; no such option; see --help");
  }
  writeDiagnostic({{file, fileOut.length}, ": ", {cause, causeOut.length}, after});
}

}  // namespace rt

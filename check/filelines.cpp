// The lines about the files a run reads: what inspectFile found, in words.
#include "check/filelines.h"

#include <cstdio>
#include <cstring>

#include "rt/dosfile.h"
#include "rt/dryrun.h"
#include "rt/textfile.h"

namespace check {

namespace {

// The line-end style in words: "CR LF", "LF only", "CR only", "no line
// end", or "mixed (...)" with the counts. Writes into text, returns its view.
std::string_view lineEndStyle(const FileFacts& facts, char (&text)[96]) {
  int kinds = (facts.crLf != 0) + (facts.loneLf != 0) + (facts.loneCr != 0);
  const char* style = "no line end";
  if (kinds > 1) {
    int n = std::snprintf(text, sizeof text, "mixed (%u CR LF, %u LF only, %u CR only)",
                          static_cast<unsigned>(facts.crLf), static_cast<unsigned>(facts.loneLf),
                          static_cast<unsigned>(facts.loneCr));
    return {text, static_cast<std::size_t>(n)};
  }
  if (facts.crLf != 0) style = "CR LF";
  if (facts.loneLf != 0) style = "LF only";
  if (facts.loneCr != 0) style = "CR only";
  std::size_t length = std::strlen(style);
  std::memcpy(text, style, length);
  return {text, length};
}

struct Spellings {
  std::string_view wanted;  // the name's last part, as the program wrote it
  const char* used;         // the entry that the name resolves to
  CheckLine* line;
  int others = 0;
};

bool noteSpelling(void* context, const char* name) {
  auto* s = static_cast<Spellings*>(context);
  std::size_t length = std::strlen(name);
  if (!rt::dosSameName({name, length}, s->wanted) || std::strcmp(name, s->used) == 0) return true;
  put(*s->line, s->others++ == 0 ? "; also present as " : ", ");
  putShown(*s->line, {name, length});
  return true;
}

// The last part of a host path.
const char* lastPart(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

// Starts the line of a file as found, "WHAT: NAMES: ", and says whether its
// contents follow. A file that cannot be read gets no line (the step that
// opens it tells why); a device or a pipe is not read through, and its line
// is written here.
bool startFileLine(CheckRun& c, std::string_view what, std::string_view dosName,
                   const FileFacts& facts) {
  if (facts.code != 0) return false;
  put(c.line, what);
  put(c.line, ": ");
  putNames(c.line, dosName);
  put(c.line, ": ");
  if (!facts.notDisk) return true;
  put(c.line, "a device or a pipe, not read through by the check");
  emit(c);
  return false;
}

}  // namespace

bool putOtherSpellings(CheckRun& c, std::string_view dosName) {
  if (dosName.empty()) return false;
  // The entry that a run opens, as the name resolves now.
  char name[rt::longestName + 1];
  cutDosName(dosName, name);
  char hostPath[shownPathMax];
  if (rt::dosHostPath(name, hostPath, sizeof hostPath) != 0 || hostPath[0] == '\0') return false;
  // The directory part of the DOS name, as the program wrote it.
  std::size_t cut = dosName.size();
  while (cut > 0 && dosName[cut - 1] != '\\' && dosName[cut - 1] != '/' && dosName[cut - 1] != ':')
    --cut;
  char directory[rt::longestName + 1];
  std::size_t n = cut < sizeof directory - 1 ? cut : sizeof directory - 1;
  std::memcpy(directory, dosName.data(), n);
  directory[n] = '\0';
  Spellings s{dosName.substr(cut), lastPart(hostPath), &c.line};
  if (s.wanted.empty()) return false;
  if (rt::dosListDirectory(directory, noteSpelling, &s) != 0 || s.others == 0) return false;
  put(c.line, " in its directory: a run uses ");
  putShown(c.line, s.used);
  return true;
}

bool putLineEnds(CheckRun& c, const FileFacts& facts) {
  char style[96];
  put(c.line, lineEndStyle(facts, style));
  if (facts.endMark) put(c.line, ", ends at a character 26");
  if (facts.loneLf == 0) return false;
  if (rt::lineEndRule() == rt::LineEndRule::any) {
    put(c.line, " (read as CR LF: DOS_LINE_ENDS=any)");
    return false;
  }
  put(c.line, ": DOS text needs CR LF, a lone LF does not end a line (or set DOS_LINE_ENDS=any)");
  return true;
}

// A text file as found: size, lines and line ends. A lone LF is an ordinary
// character in DOS text, so a file that holds one reads differently from
// what the eye sees.
FileFacts describeText(CheckRun& c, std::string_view what, std::string_view dosName) {
  FileFacts facts = inspectFile(dosName);
  if (!startFileLine(c, what, dosName, facts)) return facts;
  putSize(c, facts.size);
  put(c.line, ", ");
  putNumber(c.line, facts.lines);
  put(c.line, facts.lines == 1 ? " line, " : " lines, ");
  bool problem = putLineEnds(c, facts);
  problem = putOtherSpellings(c, dosName) || problem;
  emit(c, problem);
  return facts;
}

FileFacts describeInput(CheckRun& c, std::string_view what, std::string_view dosName) {
  if (!dosName.empty()) return describeText(c, what, dosName);
  put(c.line, what);
  put(c.line, ": standard input");
  emit(c);
  return FileFacts{};
}

// A record file as found: size and whole records.
FileFacts describeRecords(CheckRun& c, std::string_view what, std::string_view dosName,
                          std::uint32_t recordSize) {
  FileFacts facts = inspectFile(dosName);
  if (!startFileLine(c, what, dosName, facts)) return facts;
  putSize(c, facts.size);
  put(c.line, ", ");
  putNumber(c.line, facts.size / recordSize);
  put(c.line, facts.size / recordSize == 1 ? " record of " : " records of ");
  putNumber(c.line, recordSize);
  put(c.line, " bytes");
  if (std::uint32_t rest = facts.size % recordSize; rest != 0) {
    put(c.line, " and ");
    putSize(c, rest);
    put(c.line, " more");
  }
  emit(c, putOtherSpellings(c, dosName));
  return facts;
}

}  // namespace check

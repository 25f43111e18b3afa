// Dry runs: the trap that turns the end of the program into a StepStop, the
// kept standard output, and the descriptions of files and lines.
#include "rt/dryrun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "namefacts.h"
#include "rt/diagnostic.h"
#include "rt/failurecause.h"
#include "rt/program.h"
#include "rt/settings.h"

namespace rt {

namespace {

struct KeptOutput {
  std::size_t length = 0;
  char text[255];
};
KeptOutput kept;

std::uint16_t keepOutput(TextFile&, const std::uint8_t* data, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count && kept.length < sizeof kept.text; ++i) {
    kept.text[kept.length++] = static_cast<char>(data[i]);
  }
  return 0;
}

[[noreturn]] void stopStep(int code, const Site* site) {
  StepStop stop;
  stop.exitCode = code & 0xFF;
  stop.runError = site != nullptr;
  if (site != nullptr) stop.site = *site;
  throw stop;
}

// The block that inspectFile reads in: a text file is looked at byte by
// byte, whatever its size, in one pass.
std::uint8_t block[64 * 1024];

struct Scan {
  bool ended = false;  // a character 26 was seen
  bool afterCr = false;
  bool lineOpen = false;     // characters since the last line end
  std::uint32_t column = 0;  // characters of the line so far
  bool entry = false;        // the line does not start with a blank
  bool tabbed = false;       // a tab in the line's first 14 characters
};

// Where a line of a file list starts a file entry, a tab among its first 14
// characters (the name column) pushes the size out of its place.
void noteNameColumn(FileFacts& facts, Scan& scan, std::uint8_t c) {
  if (scan.column == 0) {
    scan.entry = c != ' ';
    scan.tabbed = false;
  }
  if (c == '\t' && scan.column < 14 && scan.entry && !scan.tabbed) {
    scan.tabbed = true;
    if (facts.tabbedNames++ == 0) facts.firstTabbedName = facts.lines + 1;
  }
  ++scan.column;
}

void scanBytes(FileFacts& facts, Scan& scan, const std::uint8_t* data, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count && !scan.ended; ++i) {
    std::uint8_t c = data[i];
    if (c == endOfText) {
      scan.ended = true;
      facts.endMark = true;
      break;
    }
    if (scan.afterCr) {
      scan.afterCr = false;
      if (c == '\n') {
        ++facts.crLf;
        continue;
      }
      ++facts.loneCr;
    }
    if (c == '\r') {
      scan.afterCr = true;
      scan.lineOpen = false;
      scan.column = 0;
      ++facts.lines;
    } else if (c == '\n') {
      // A lone LF is no line end for DOS text, but it is one for the eye.
      ++facts.loneLf;
      ++facts.lines;
      scan.lineOpen = false;
      scan.column = 0;
    } else {
      scan.lineOpen = true;
      noteNameColumn(facts, scan, c);
    }
  }
}

}  // namespace

void startDryRun(CheckRun& c, std::string_view program) {
  assign(c.out, "");
  unchecked::create(c.out);
  pendingError = 0;
  standardOutput.handOver = keepOutput;
  kept.length = 0;
  setEndTrap(stopStep);
  // The steps' own lines on standard error would repeat what the check
  // says, and in other words.
  muteDiagnostics(true);
  put(c.line, program);
  put(c.line, " --check: what a run would read, in its order; nothing is written");
  emit(c);
  describeSettings(c);
}

std::string_view keptOutput() {
  // A step that stopped left its last text in the buffer, not handed over.
  TextFile& output = standardOutput;
  if (output.mode == FileMode::writing && output.pos > 0) {
    keepOutput(output, output.buffer, output.pos);
    output.pos = 0;
  }
  return {kept.text, kept.length};
}

void clearKeptOutput() {
  kept.length = 0;
}

ShortString reportText(const StepStop& stop) {
  char location[10];
  reportLocation(stop.site, location);
  char text[48];
  int n = std::snprintf(text, sizeof text, "Runtime error %03u at %s.",
                        static_cast<unsigned>(stop.exitCode % 1000), location);
  return shortString({text, static_cast<std::size_t>(n)});
}

FileFacts inspectFile(std::string_view dosName) {
  FileFacts facts;
  char name[80];
  std::size_t n = 0;
  while (n < dosName.size() && n < 79 && dosName[n] != '\0') {
    name[n] = dosName[n];
    ++n;
  }
  name[n] = '\0';
  facts.pathCode = dosHostPath(name, facts.hostPath, sizeof facts.hostPath);
  // A device or a pipe may never end (/dev/zero), wait for a writer (a
  // FIFO), or give its bytes to the check instead of the run: it is not
  // opened. Should it come in place of a file meanwhile, the open finds it
  // without waiting.
  NameFacts found;
  dosExamineName(name, found);
  if (found.device) {
    facts.notDisk = true;
    return facts;
  }
  HostFile file;
  facts.code = dosOpen(name, OpenMode::readOnlyFile, file);
  if (facts.code == err::notAFile) {
    facts.code = 0;
    facts.notDisk = true;
    return facts;
  }
  if (facts.code != 0) return facts;
  if (file.kind != HostKind::disk) {  // the null device
    facts.notDisk = true;
    (void)dosClose(file);
    return facts;
  }
  Scan scan;
  for (;;) {
    std::uint32_t got = 0;
    facts.code = dosRead(file, block, sizeof block, got);
    if (facts.code != 0 || got == 0) break;
    facts.size += got;
    scanBytes(facts, scan, block, got);
  }
  if (scan.afterCr) scan.afterCr = false;
  if (scan.lineOpen) ++facts.lines;
  (void)dosClose(file);  // only read: a failed close loses nothing
  return facts;
}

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

void put(CheckLine& line, std::string_view text) {
  for (char c : text) {
    if (line.length + 1 >= sizeof line.text) return;
    line.text[line.length++] = c;
  }
}

void putNumber(CheckLine& line, std::int64_t value) {
  char text[24];
  int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  put(line, {text, static_cast<std::size_t>(n)});
}

void putShown(CheckLine& line, std::string_view text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    char shown[5];
    if (u < 32) {
      shown[0] = '^';
      shown[1] = static_cast<char>(u + 64);
      put(line, {shown, 2});
    } else if (u >= 127) {
      std::snprintf(shown, sizeof shown, "\\x%02X", u);
      put(line, {shown, 4});
    } else {
      put(line, {&c, 1});
    }
  }
}

void putQuoted(CheckLine& line, std::string_view text) {
  put(line, "\"");
  putShown(line, text);
  put(line, "\"");
}

void putFixed(CheckLine& line, double value, int decimals) {
  char text[352];
  int n = formatFixed(value, decimals, text);
  put(line, {text, static_cast<std::size_t>(n)});
}

void putNames(CheckLine& line, std::string_view dosName, const FileFacts&) {
  char text[FileFacts::pathSize + 96];
  std::size_t n = describeFile(dosName, 0, text, sizeof text);
  putShown(line, {text, n});
}

void writeCheckLine(TextFile& out, CheckLine& line, bool problem) {
  unchecked::writeString(out, problem ? "! " : "  ");
  unchecked::writeString(out, {line.text, line.length});
  unchecked::writeLineEnd(out);
  pendingError = 0;
  line.length = 0;
}

void emit(CheckRun& c, bool problem) {
  if (problem) ++c.problems;
  writeCheckLine(c.out, c.line, problem);
}

// The first stop decides the exit code: the real run ends there.
void noteStop(CheckRun& c, int exitCode) {
  if (c.stopped) return;
  c.stopped = true;
  c.exitCode = exitCode;
}

void putCause(CheckRun& c, std::uint16_t code, std::string_view dosName) {
  char text[FileFacts::pathSize + 96];
  std::size_t n = describeCause(code, dosName, text, sizeof text);
  putShown(c.line, {text, n});
  put(c.line, " (");
  putNumber(c.line, code);
  put(c.line, ")");
}

// "; a real run ends here with Runtime error 002 at 0012:0021." or, for the
// drop-file message, with that message and exit code 9.
void putStop(CheckRun& c, const StepStop& stop) {
  if (stop.runError) {
    put(c.line, c.stopped ? "; a real run would end here with " : "; a real run ends here with ");
    put(c.line, reportText(stop).view());
    return;
  }
  std::string_view shown = keptOutput();
  while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n')) shown.remove_suffix(1);
  put(c.line, "; a real run shows ");
  putQuoted(c.line, shown);
  put(c.line, " and ends with exit code ");
  putNumber(c.line, stop.exitCode);
}

// A step that stopped: what it was reading, why, and how the run ends.
void stopLine(CheckRun& c, std::string_view what, std::string_view dosName, const FileFacts& facts,
              const StepStop& stop) {
  put(c.line, what);
  put(c.line, ": ");
  putNames(c.line, dosName, facts);
  put(c.line, ": ");
  std::uint16_t code = static_cast<std::uint16_t>(stop.exitCode);
  if (!stop.runError && facts.code != 0) code = facts.code;  // why the probe failed
  if (stop.runError || facts.code != 0) putCause(c, code, dosName);
  putStop(c, stop);
  emit(c, true);
  noteStop(c, stop.exitCode);
  clearKeptOutput();
}

void putSize(CheckRun& c, std::uint32_t size) {
  putNumber(c.line, size);
  put(c.line, size == 1 ? " byte" : " bytes");
}

namespace {

struct Spellings {
  std::string_view wanted;  // the name's last part, as the program wrote it
  const char* used;         // the entry that the name resolves to
  CheckLine* line;
  int others = 0;
};

bool noteSpelling(void* context, const char* name) {
  auto* s = static_cast<Spellings*>(context);
  std::size_t length = std::strlen(name);
  if (!sameNameIgnoringCase(name, length, s->wanted.data(), s->wanted.size()) ||
      std::strcmp(name, s->used) == 0) {
    return true;
  }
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

}  // namespace

bool putOtherSpellings(CheckRun& c, std::string_view dosName, const FileFacts& facts) {
  if (facts.pathCode != 0 || facts.hostPath[0] == '\0' || dosName.empty()) return false;
  // The directory part of the DOS name, as the program wrote it.
  std::size_t cut = dosName.size();
  while (cut > 0 && dosName[cut - 1] != '\\' && dosName[cut - 1] != '/' && dosName[cut - 1] != ':')
    --cut;
  char directory[80];
  std::size_t n = cut < sizeof directory - 1 ? cut : sizeof directory - 1;
  std::memcpy(directory, dosName.data(), n);
  directory[n] = '\0';
  Spellings s{dosName.substr(cut), lastPart(facts.hostPath), &c.line};
  if (s.wanted.empty()) return false;
  if (dosListDirectory(directory, noteSpelling, &s) != 0 || s.others == 0) return false;
  put(c.line, " in its directory: a run uses ");
  putShown(c.line, s.used);
  return true;
}

bool putLineEnds(CheckRun& c, const FileFacts& facts) {
  char style[96];
  put(c.line, lineEndStyle(facts, style));
  if (facts.endMark) put(c.line, ", ends at a character 26");
  if (!hasLoneLf(facts)) return false;
  if (lineEndRule() == LineEndRule::any) {
    put(c.line, " (read as CR LF: DOS_LINE_ENDS=any)");
    return false;
  }
  put(c.line, ": DOS text needs CR LF, a lone LF does not end a line (or set DOS_LINE_ENDS=any)");
  return true;
}

namespace {

// Starts the line of a file as found, "WHAT: NAMES: ", and says whether its
// contents follow. A file that cannot be read gets no line (the step that
// opens it tells why); a device or a pipe is not read through, and its line
// is written here.
bool startFileLine(CheckRun& c, std::string_view what, std::string_view dosName,
                   const FileFacts& facts) {
  if (facts.code != 0) return false;
  put(c.line, what);
  put(c.line, ": ");
  putNames(c.line, dosName, facts);
  put(c.line, ": ");
  if (!facts.notDisk) return true;
  put(c.line, "a device or a pipe, not read through by the check");
  emit(c);
  return false;
}

}  // namespace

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
  problem = putOtherSpellings(c, dosName, facts) || problem;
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
  emit(c, putOtherSpellings(c, dosName, facts));
  return facts;
}

std::uint16_t holdHandles(CheckRun& c, int count) {
  constexpr int most = sizeof c.held / sizeof c.held[0];
  for (int i = 0; i < count && i < most; ++i) {
    if (std::uint16_t code = dosHoldHandle(c.held[i]); code != 0) {
      for (int k = 0; k < i; ++k) (void)dosClose(c.held[k]);
      return code;
    }
  }
  return 0;
}

void notRead(CheckRun& c, std::string_view what, std::string_view why) {
  put(c.line, what);
  put(c.line, ": not read: ");
  put(c.line, why);
  emit(c);
}

void finishCheck(CheckRun& c) {
  if (c.stopped) {
    put(c.line, "result: a real run would end with exit code ");
    putNumber(c.line, c.exitCode);
  } else {
    put(c.line, "result: a real run would succeed (exit code 0)");
  }
  if (c.problems > 0) {
    put(c.line, "; ");
    putNumber(c.line, c.problems);
    put(c.line, c.problems == 1 ? " line above marked \"!\"" : " lines above marked \"!\"");
  }
  writeCheckLine(c.out, c.line, c.stopped || c.problems > 0);
  setEndTrap(nullptr);
  unchecked::close(c.out);
  pendingError = 0;
  halt(c.exitCode);
}

}  // namespace rt

// Files read through for a check: the bytes counted in one pass, with the
// line ends and the tabs in a file list's name column.
#include "check/filefacts.h"

#include "rt/doserror.h"
#include "rt/dosfile.h"
#include "rt/dryrun.h"
#include "rt/textfile.h"

namespace check {

namespace {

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
    if (c == rt::endOfText) {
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

void cutDosName(std::string_view dosName, char (&name)[rt::longestName + 1]) {
  std::size_t n = 0;
  while (n < dosName.size() && n < rt::longestName && dosName[n] != '\0') {
    name[n] = dosName[n];
    ++n;
  }
  name[n] = '\0';
}

FileFacts inspectFile(std::string_view dosName) {
  FileFacts facts;
  char name[rt::longestName + 1];
  cutDosName(dosName, name);
  // A device or a pipe may never end (/dev/zero), wait for a writer (a
  // FIFO), or give its bytes to the check instead of the run: it is not
  // opened. Should it come in place of a file meanwhile, the open finds it
  // without waiting.
  if (rt::dosNamesDevice(name)) {
    facts.notDisk = true;
    return facts;
  }
  rt::HostFile file;
  facts.code = rt::dosOpen(name, rt::OpenMode::readOnlyFile, file);
  if (facts.code == rt::err::notAFile) {
    facts.code = 0;
    facts.notDisk = true;
    return facts;
  }
  if (facts.code != 0) return facts;
  if (file.kind != rt::HostKind::disk) {  // the null device
    facts.notDisk = true;
    (void)rt::dosClose(file);
    return facts;
  }
  Scan scan;
  for (;;) {
    std::uint32_t got = 0;
    facts.code = rt::dosRead(file, block, sizeof block, got);
    if (facts.code != 0 || got == 0) break;
    facts.size += got;
    scanBytes(facts, scan, block, got);
  }
  if (scan.lineOpen) ++facts.lines;
  (void)rt::dosClose(file);  // only read: a failed close loses nothing
  return facts;
}

}  // namespace check

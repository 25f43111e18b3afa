#include "areareport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>

#include "listlines.h"
#include "rt/diagnostic.h"
#include "rt/failure.h"
#include "rt/failurecause.h"
#include "rt/recordfile.h"

namespace quorvel {

namespace {

// The fixed texts of the display file; "\xCD" is the rule character.
constexpr std::string_view headerLine1 =
    "@X0E         AREA                 DESCRIPTION                 FILES    MEG  ";
constexpr std::string_view headerLine2 =
    "@X07         \xCD\xCD\xCD\xCD  "
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD  \xCD\xCD\xCD\xCD\xCD  \xCD\xCD\xCD\xCD\xCD\xCD\xCD";
constexpr std::string_view ruleLine =
    "@X07                                                          "
    "@X07\xCD\xCD\xCD\xCD\xCD  \xCD\xCD\xCD\xCD\xCD\xCD\xCD";
constexpr std::string_view totalsCaption =
    "@X07                                                 TOTALS:  @X05";
constexpr std::string_view fileEnd = "@X0F@X0F";
static_assert(headerLine1.size() == 76 && headerLine2.size() == 76);
static_assert(ruleLine.size() == 80 && totalsCaption.size() == 66);

std::int16_t wordAt(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

}  // namespace

void readAreaRecord(rt::RecordFile& areas, FileAreaRecord& area) {
  std::uint8_t bytes[FileAreaRecord::size];
  rt::readRecord(areas, bytes);
  area.minSecurity = wordAt(bytes + 0);
  area.accessMode = static_cast<std::uint16_t>(wordAt(bytes + 4));
  for (int i = 0; i < 41; ++i) area.description[i] = static_cast<char>(bytes[6 + i]);
  for (int i = 0; i < 81; ++i) area.listPath[i] = static_cast<char>(bytes[209 + i]);
}

bool isSeen(const FileAreaRecord& area, std::int32_t areaNumber, const AccessFlags& flags,
            std::int16_t securityLevel) {
  if (area.accessMode == 1) return isFlagged(flags, areaNumber);
  return securityLevel >= area.minSecurity;
}

// The list path: the bytes before the first zero. A field without one keeps
// all 81 bytes, of which assign binds the first 79 as it does for any path.
std::string_view listPathOf(const FileAreaRecord& area) {
  std::size_t length = 0;
  while (length < sizeof area.listPath && area.listPath[length] != 0) ++length;
  return {area.listPath, length};
}

namespace {

// Adds without wrapping: a count beyond 32 bits stops the run (215).
std::int32_t addCount(std::int32_t total, std::int32_t more, rt::Site site = rt::Site::current()) {
  if (more > 0 && total > std::numeric_limits<std::int32_t>::max() - more) {
    rt::RunError(rt::err::arithmeticOverflow, site);
  }
  return total + more;
}

// Opens the list for reading with one call: the existence probe and the open
// of the reading in one, so that the probe's handle is the one read (a
// probe's close and a second open would add nothing but two failure
// points). A list that is missing (2), on a path that does not exist (3),
// not readable (5, a directory for instance) or no file (12: a FIFO, a
// socket or a device other than the null device, which could hold an
// unattended run for ever; opened without waiting) counts nothing. Any
// other failure (no file handle left, a device error) ends the run with its
// code: counting such an area as empty would show a wrong list as a good
// one. Returns 0 with the list open, or the code of a list that counts
// nothing.
std::uint16_t openList(rt::TextFile& list) {
  using rt::err::accessDenied;
  using rt::err::fileNotFound;
  using rt::err::notAFile;
  using rt::err::pathNotFound;
  // The codes of the lists that count nothing come back. Any other failure
  // ends the run at this call, whose line the run-time error report names.
  return rt::openReadFileExcept(list, {fileNotFound, pathNotFound, accessDenied, notAFile});
}

// What the lines of one list add up to.
struct Tally {
  std::int32_t files = 0;
  double bytes = 0;
};

// More entries. Both ways of counting come here, so that a count beyond
// 32 bits is reported from the same place whichever way met it.
void countEntries(Tally& tally, std::int32_t more) {
  tally.files = addCount(tally.files, more);
}

// Counts the lines that lie whole in the read window where they lie, with
// what the reads one by one would give (listlines.h). The sizes of one
// window are summed as integers and added to the total at once, which is
// the total that adding them one by one gives as long as every sum on the
// way is exact, below 2^53: so it is while the total is below 2^52; past it
// they are added one by one.
//
// Most of a large list's time is spent here, a few nanoseconds a line, so
// the way over the lines is made for the processor (listlines.h and
// rt::takeWholeLines):
// - a line's end is the next mark of the window (a CR, or another control
//   character that the reads one by one must see), found from the marks of
//   the window's 64-byte words without looking at the characters between;
// - the next word's marks are taken without a branch when a word is used
//   up, since where the lines end in the words is anyone's guess;
// - an entry's size is read eight characters at a time, and its digits are
//   added in 16-bit lanes, one for each place of a digit, which are weighed
//   by their powers of ten once a window;
// - on a processor with BMI1 and BMI2 the same code is built to use them.
// A line that any of this cannot take (a control character in it, a size
// that is not a plain number of up to eight digits after at most seven
// blanks) stops the walk: the reads one by one take it in countList.
// Whichever way a line is taken, it counts the same: the reads one by one
// stay the rule, and the fast ways only take what they are sure to count
// as those would. The counts are compared with the reads one by one at
// every place of a word and of a read block (AreaReport tests, the
// filelist fuzz target), and the display files of the benchmark's trees
// with those of the build before.
void countWholeLines(rt::TextFile& list, Tally& total) {
  std::int32_t files = 0;
  if (std::fabs(total.bytes) < 0x1p52) {
    listlines::WindowCount window = listlines::countWindow(list);
    files = window.files;
    total.bytes += static_cast<double>(window.bytes);
  } else {
    files = listlines::countWindowOneByOne(list, total.bytes);
  }
  countEntries(total, files);
}

}  // namespace

ListCount countList(std::string_view path) {
  ListCount count;
  if (path.empty()) return count;
  rt::TextFile list;
  rt::assign(list, path);
  count.unreadable = openList(list);
  if (count.unreadable != 0) return count;

  Tally tally;
  for (;;) {
    countWholeLines(list, tally);
    if (rt::atEnd(list)) break;
    // Any other line, one read at a time.
    if (rt::readChar(list) == ' ') {
      rt::skipLine(list);
      continue;
    }
    countEntries(tally, 1);
    rt::skipChars(list, 13);  // the rest of the name column, line ends and 26 included
    tally.bytes += rt::readNumberField(list, "the file size");
    rt::skipLine(list);
  }
  rt::close(list);
  count.fileCount = tally.files;
  count.listBytes = tally.bytes;
  return count;
}

namespace {

struct Totals {
  std::int32_t files = 0;
  double megabytes = 0;  // the rows' values added unrounded
};

// One line on standard error for the list of an area shown with 0 files
// because it cannot be read; the display file and the exit code are those
// of a list without entries.
void warnUnreadableList(std::int32_t areaNumber, std::string_view path, std::uint16_t code) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(areaNumber));
  char file[4096 + 96];  // a host path and the DOS name
  std::size_t fileLength = rt::describeFile(path, 0, file, sizeof file);
  char cause[4096 + 96];
  std::size_t causeLength = rt::describeCause(code, path, cause, sizeof cause);
  rt::writeDiagnostic({"warning: area ",
                       number,
                       ": list ",
                       {file, fileLength},
                       ": ",
                       {cause, causeLength},
                       "; the area is shown with 0 files"});
}

void writeAreaRow(rt::TextFile& display, std::int32_t areaNumber, const FileAreaRecord& area,
                  Totals& totals) {
  rt::writeString(display, "@X0F");
  rt::writeInteger(display, areaNumber, 12);
  rt::writeString(display, "   @X0B");
  // A zero byte shows as a blank and does not end the description.
  for (int i = 0; i < 40; ++i) {
    rt::writeChar(display, area.description[i] == 0 ? ' ' : area.description[i]);
  }
  rt::writeString(display, "   ");
  ListCount count = countList(listPathOf(area));
  if (count.unreadable != 0) warnUnreadableList(areaNumber, listPathOf(area), count.unreadable);
  double areaMegabytes = count.listBytes / megabyte;
  rt::writeString(display, "@X0D");
  rt::writeInteger(display, count.fileCount, 4);
  rt::writeString(display, "    ");
  rt::writeFixed(display, areaMegabytes, 5, 1);
  rt::writeLineEnd(display);
  totals.files = addCount(totals.files, count.fileCount);
  totals.megabytes += areaMegabytes;
}

}  // namespace

rt::ShortString displayFileName(rt::ShortString homeDirectory) {
  return rt::concat(homeDirectory.view(), "DISPLAY\\DIRSALL.BBS");
}

void openAreaFile(rt::ShortString homeDirectory, rt::RecordFile& areas) {
  rt::assign(areas, rt::concat(homeDirectory.view(), reportAreaFileName).view());
  rt::openRecords(areas, FileAreaRecord::size);
}

void writeAreaReport(rt::ShortString homeDirectory, const AccessFlags& accessFlags,
                     std::int16_t securityLevel, rt::TextFile& display) {
  Totals totals;
  rt::RecordFile areas;
  openAreaFile(homeDirectory, areas);

  rt::writeString(display, headerLine1);
  rt::writeLineEnd(display);
  rt::writeString(display, headerLine2);
  rt::writeLineEnd(display);
  // The records in their order, numbered from 1, to the end of the file;
  // a BBS without file areas gets a report without rows (readNextArea).
  // Each record read is shown or not by the caller's flags and level.
  std::int32_t areaNumber = 0;
  FileAreaRecord area;
  while (readNextArea(areas, area)) {
    ++areaNumber;
    if (isSeen(area, areaNumber, accessFlags, securityLevel)) {
      writeAreaRow(display, areaNumber, area, totals);
    }
  }
  rt::writeString(display, ruleLine);
  rt::writeLineEnd(display);
  rt::writeString(display, totalsCaption);
  rt::writeInteger(display, totals.files, 4);
  rt::writeString(display, "    ");
  rt::writeFixed(display, totals.megabytes, 5, 1);
  rt::writeString(display, fileEnd);

  rt::close(areas);
  rt::close(display);
}

void requireWholeDisplayName(rt::ShortString name) {
  rt::requireWholeName(name.view());
}

// The end is tested before every record, so that a BBS without file areas
// gets a report without rows instead of a read failure.
bool readNextArea(rt::RecordFile& areas, FileAreaRecord& area) {
  if (rt::atEnd(areas)) return false;
  readAreaRecord(areas, area);
  return true;
}

}  // namespace quorvel

// The file-area report: the body of DISPLAY\DIRSALL.BBS.
#pragma once

#include <cstdint>

#include <string_view>
#include "areaflags.h"

#include "rt/recordfile.h"
#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace quorvel {

// One record of MWORK\FAREA.DAT, with the fields the report uses.
struct FileAreaRecord {
  static constexpr std::uint16_t size = areaRecordSize;
  std::int16_t minSecurity;  // offset 0
  std::uint16_t accessMode;  // offset 4: 1 means the caller's flag alone decides
  char description[41];      // offset 6: the first 40 bytes are shown
  char listPath[81];         // offset 209: ends at its first zero byte
};

// Bytes per megabyte as the BBS counts them.
inline constexpr double megabyte = 1048560.0;

// The area file as the report names it: the file that countFileAreas
// counts as areaFileName, found in any case.
inline constexpr std::string_view reportAreaFileName = "mwork\\farea.dat";

// Opens the area file as the report reads it: reportAreaFileName under
// homeDirectory.
void openAreaFile(rt::ShortString homeDirectory, rt::RecordFile& areas);

// Reads the next record of the area file (open with record size 1280).
void readAreaRecord(rt::RecordFile& areas, FileAreaRecord& area);

// Reads the next record of the area file into area, as the report goes
// through them; false at the end of the file.
bool readNextArea(rt::RecordFile& areas, FileAreaRecord& area);

// Whether the caller sees area number areaNumber: by the flag alone when its
// access mode is 1, by the security level otherwise.
bool isSeen(const FileAreaRecord& area, std::int32_t areaNumber, const AccessFlags& flags,
            std::int16_t securityLevel);

// The list path: the bytes before the first zero.
std::string_view listPathOf(const FileAreaRecord& area);

struct ListCount {
  std::int32_t fileCount = 0;  // wider than the 4-wide column: a long list never wraps
  double listBytes = 0;
  // Why a list counts nothing: 2, 3 or 5 from its probe; 0 when it was read
  // (or the path is empty).
  std::uint16_t unreadable = 0;
};

// Counts the entries of an area's file list and sums their sizes. An entry is
// every line that does not start with a blank: its first 14 characters are
// the name column, read as characters, so a line end among them counts as
// two of them. A list that is missing, on a path that does not exist or not
// readable counts nothing; so does an empty path, which would otherwise mean
// standard input. Any other failure of the probe (no file handle left, a
// device error) ends the run with its code: counting such an area as empty
// would show a wrong list as a good one.
ListCount countList(std::string_view path);

// The display file under homeDirectory: DISPLAY\DIRSALL.BBS.
rt::ShortString displayFileName(rt::ShortString homeDirectory);

// A display file name that assign would cut would create some other file:
// it stops the run (201) before the file is created. A step of its own, so
// that the check meets the stop where the run does.
void requireWholeDisplayName(rt::ShortString name);

// Writes the header, one row for each area of MWORK\FAREA.DAT under
// homeDirectory that the caller sees, and the totals to display (open for
// writing), then closes it.
void writeAreaReport(rt::ShortString homeDirectory, const AccessFlags& accessFlags,
                     std::int16_t securityLevel, rt::TextFile& display);

}  // namespace quorvel

// The BBS's conference, file-area and user-supplement files under MWORK.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/shortstring.h"

namespace quorvel {

// The files under the home directory, and the sizes they are read by.
inline constexpr std::string_view conferenceFileName = "MWORK\\MCONF.DAT";
inline constexpr std::string_view areaFileName = "MWORK\\FAREA.DAT";
inline constexpr std::string_view userFileName = "MWORK\\USERS.SUP";
inline constexpr std::uint16_t conferenceRecordSize = 256;
inline constexpr std::uint16_t areaRecordSize = 1280;

// The user supplement file is read by 16-bit words. A user's record holds
// five words for each conference, then one word for each file area.
inline constexpr std::uint16_t userWordSize = 2;
inline constexpr std::int16_t wordsPerConference = 5;

// The bytes of a user's record for the counted conferences and areas.
constexpr std::int32_t userRecordSize(std::int32_t conferenceCount, std::int32_t areaCount) {
  return userWordSize * (wordsPerConference * conferenceCount + areaCount);
}

// The flag table has room for 999 file areas; the user supplement file is laid
// out for at most 999 conferences.
inline constexpr int maxAreas = 999;
inline constexpr int maxConferences = 999;

// The caller's flags for file areas 1 to 999 (entry 0 is not used).
struct AccessFlags {
  bool areaFlags[maxAreas + 1] = {};
};

// Whether the caller is flagged for an area; areas outside the table are not.
inline bool isFlagged(const AccessFlags& flags, std::int32_t area) {
  return area >= 1 && area <= maxAreas && flags.areaFlags[area];
}

// Counts the records of MWORK\MCONF.DAT; more than 999 stop the run (201).
std::int16_t countConferences(rt::ShortString homeDirectory);

// Counts the records of MWORK\FAREA.DAT; more than 999 stop the run (201).
std::int16_t countFileAreas(rt::ShortString homeDirectory);

// Reads the caller's area flags from MWORK\USERS.SUP under homeDirectory, at
// the place that the user number in the drop file (VARNIK.SYS in
// dropDirectory) gives; a user record holds the counted conferences and areas.
AccessFlags readAreaFlags(rt::ShortString dropDirectory, rt::ShortString homeDirectory,
                          std::int16_t conferenceCount, std::int16_t areaCount);

}  // namespace quorvel

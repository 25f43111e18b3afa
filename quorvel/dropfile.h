// The drop file VARNIK.SYS that the BBS writes for the caller on line.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace quorvel {

// The drop file's name in the drop directory.
inline constexpr std::string_view dropFileName = "VARNIK.SYS";

// Opens the drop file for reading, or shows that it was not found and ends
// the run with exit code 9.
void openDropFile(rt::ShortString dropDirectory, rt::TextFile& file);

// The caller's zero-based place in MWORK\USERS.SUP: the user number on line 1
// minus 1. A user number outside 1 to 32767 stops the run (201).
std::int16_t readUserIndex(rt::ShortString dropDirectory);

// The caller's security level from line 4; outside 16 bits it stops the run (201).
std::int16_t readSecurityLevel(rt::ShortString dropDirectory);

}  // namespace quorvel

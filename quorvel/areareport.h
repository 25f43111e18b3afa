// The file-area report: the body of DISPLAY\DIRSALL.BBS.
#pragma once

#include <cstdint>

#include "areaflags.h"
#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace quorvel {

// Writes the header, one row for each area of MWORK\FAREA.DAT under
// homeDirectory that the caller sees, and the totals to display (open for
// writing), then closes it.
void writeAreaReport(rt::ShortString homeDirectory, const AccessFlags& accessFlags,
                     std::int16_t securityLevel, rt::TextFile& display);

}  // namespace quorvel

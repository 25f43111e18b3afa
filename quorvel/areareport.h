// The file-area report: the body of DISPLAY\DIRSALL.BBS.
#pragma once

#include <cstdint>

#include "areaflags.h"

namespace quorvel {

// Writes the header, one row for each area the caller sees and the totals to
// runState.displayFile, then closes it.
void writeAreaReport(AccessFlags accessFlags, std::int16_t securityLevel);

}  // namespace quorvel

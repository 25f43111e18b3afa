// The BBS home directory, record 0 of SYSDAT2.DAT.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/shortstring.h"

namespace quorvel {

// The system file in the drop directory, read by records of 81 bytes.
inline constexpr std::string_view systemFileName = "SYSDAT2.DAT";
inline constexpr std::uint16_t systemRecordSize = 81;

rt::ShortString readHomeDirectory(rt::ShortString dropDirectory);

}  // namespace quorvel

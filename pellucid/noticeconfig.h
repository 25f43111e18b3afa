// The notice configuration: where the fax log and the netmail directory are,
// and to whom and with which attribute the notice is addressed.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/shortstring.h"

namespace pellucid {

inline constexpr int recipientSize = 36;

struct NoticeConfig {
  rt::ShortString logPath;     // line 1
  rt::ShortString netmailDir;  // line 2, without a trailing backslash
  // Line 3: the name (at most 35 characters), one zero byte, then blanks.
  char recipient[recipientSize];
  std::uint16_t zone;     // 0 when none is given; stored in an INTL line (faxnotice.h)
  std::uint16_t destNet;  // zone:net/node, each accumulated modulo 65536
  std::uint16_t destNode;
  std::uint16_t attribute;  // low 16 bits of the number after the node
};

// The attribute bit that marks a message as written on this system: mail
// processors send only messages that carry it.
inline constexpr std::uint16_t localAttribute = 256;

// Warns on standard error when the attribute lacks the Local bit; the
// message is written as configured all the same.
void warnIfNotLocal(const NoticeConfig& config);

// Reads the configuration file name (standard input when empty). Every
// failure ends the run with the run-time error report; an address that is
// missing its ":" or "/" ends it with 106.
NoticeConfig readNoticeConfig(std::string_view name);

}  // namespace pellucid

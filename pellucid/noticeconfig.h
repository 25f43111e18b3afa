// The notice configuration: where the fax log and the netmail directory are,
// and to whom and with which attribute the notice is addressed.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/shortstring.h"

namespace pellucid {

// The lines of the configuration file that hold one item each; the
// address and the attribute follow the recipient's line.
inline constexpr int logPathLine = 1;
inline constexpr int netmailDirLine = 2;
inline constexpr int recipientLine = 3;

// The recipient's name keeps at most recipientLength characters, so that
// its zero byte still fits the header's field.
inline constexpr int recipientSize = 36;
inline constexpr int recipientLength = recipientSize - 1;

struct NoticeConfig {
  rt::ShortString logPath;     // logPathLine
  rt::ShortString netmailDir;  // netmailDirLine, without a trailing backslash
  // recipientLine: the name (at most recipientLength characters), one zero
  // byte, then blanks.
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

// The FTS-0001 stored-message header: the first 190 bytes of a message
// file. Every member is a byte array, so the struct has no padding and each
// field sits at its offset; words are little-endian whatever the host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pellucid {

struct Word {
  std::uint8_t low;
  std::uint8_t high;
};

inline constexpr Word word(std::uint16_t value) {
  return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}

struct StoredMessageHeader {
  char fromUserName[36];
  char toUserName[36];
  char subject[72];
  char dateTime[20];
  Word timesRead;
  Word destNode;
  Word origNode;
  Word cost;
  Word origNet;
  Word destNet;
  std::uint8_t fill[8];
  Word replyTo;
  Word attribute;
  Word nextReply;
};

static_assert(sizeof(StoredMessageHeader) == 190);
static_assert(offsetof(StoredMessageHeader, subject) == 72);
static_assert(offsetof(StoredMessageHeader, dateTime) == 144);
static_assert(offsetof(StoredMessageHeader, destNode) == 166);
static_assert(offsetof(StoredMessageHeader, destNet) == 174);
static_assert(offsetof(StoredMessageHeader, attribute) == 186);

inline constexpr std::uint16_t messageHeaderSize = sizeof(StoredMessageHeader);

}  // namespace pellucid

// The layout of a record of MWORK\FAREA.DAT, quorvel's file areas, written
// once for every test and fuzz target that makes area files: where the
// fields that quorvel reads lie in the 1280 bytes. Header only and without
// the runtime, so that the fuzz targets can use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace arealayout {

constexpr std::size_t recordSize = 1280;
constexpr std::size_t minSecurityAt = 0;  // a 16-bit word, low byte first
constexpr std::size_t accessModeAt = 4;   // a 16-bit word: 1, the caller's flag decides
constexpr std::size_t descriptionAt = 6;  // 40 bytes shown, a zero byte as a blank
constexpr std::size_t descriptionSize = 41;
constexpr std::size_t listPathAt = 209;  // zero-terminated; empty: the area has no list
constexpr std::size_t listPathSize = 81;

inline void putWord(std::string& record, std::size_t at, std::uint16_t value) {
  record[at] = static_cast<char>(value & 0xFF);
  record[at + 1] = static_cast<char>(value >> 8);
}

// A record with the four fields; the texts are cut to their fields and
// zero-padded. The other bytes are fill: a test that fills them with junk
// shows a field read at the wrong offset.
inline std::string record(std::int16_t minSecurity, std::uint16_t accessMode,
                          std::string description, std::string listPath, char fill = '\0') {
  std::string r(recordSize, fill);
  putWord(r, minSecurityAt, static_cast<std::uint16_t>(minSecurity));
  putWord(r, accessModeAt, accessMode);
  description.resize(descriptionSize, '\0');
  r.replace(descriptionAt, descriptionSize, description);
  listPath.resize(listPathSize, '\0');
  r.replace(listPathAt, listPathSize, listPath);
  return r;
}

}  // namespace arealayout

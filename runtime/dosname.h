// DOS name handling: pure functions, the same on every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rt {

inline constexpr std::size_t hostPathMax = 4096;
inline constexpr std::size_t maxComponents = 64;

struct NameComponent {
  const char* text;
  std::size_t length;
};

// A DOS name taken apart: "C:\MWORK\FAREA.DAT" has drive 'C', is absolute,
// and has the components MWORK and FAREA.DAT. Both "\" and "/" separate;
// empty components (doubled separators) are dropped.
struct ParsedName {
  char drive = 0;  // upper-case letter, 0 for none
  bool absolute = false;
  std::size_t count = 0;
  NameComponent components[maxComponents];
};

// false when the name has more components than fit.
[[nodiscard]] bool parseDosName(const char* name, ParsedName& parsed);

enum class NameCase : std::uint8_t { asIs, lower, upper };

// The case in which new names are created on the host: DOS_NAME_CASE.
[[nodiscard]] NameCase newNameCase();
[[nodiscard]] NameCase parseNameCase(const char* setting);

[[nodiscard]] bool sameNameIgnoringCase(const char* a, std::size_t aLength, const char* b,
                                        std::size_t bLength);

// Spells a new name in the given case into out; returns its length.
[[nodiscard]] std::size_t spellNewName(const char* text, std::size_t length, NameCase nameCase,
                                       char* out, std::size_t outSize);

// Append to a zero-terminated host path of at most hostPathMax bytes;
// return 0, or -1 when it would not fit.
[[nodiscard]] int appendText(char* path, std::size_t& length, const char* text);
// The separator that joins host path components: '/' on POSIX, '\\' on
// Windows (which takes both, but shows its own in diagnostics). Defined by
// the host .inc file.
char hostPathSeparator();

// Appends the host separator (unless path is empty or ends in a separator)
// and the component.
[[nodiscard]] int appendComponent(char* path, std::size_t& length, const char* text,
                                  std::size_t textLength);

// A file's DOS name as the files bind it: its first 79 characters, up to a
// zero character, zero-terminated.
inline void bindName(char (&to)[80], std::string_view name) {
  std::size_t n = 0;
  while (n < name.size() && n < 79 && name[n] != '\0') {
    to[n] = name[n];
    ++n;
  }
  to[n] = '\0';
}

}  // namespace rt

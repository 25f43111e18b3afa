// What a file holds, found by opening it read-only and reading it through,
// which changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/textfile.h"

namespace check {

struct FileFacts {
  std::uint16_t code = 0;  // 0: read through; else the error of opening or reading
  std::uint32_t size = 0;
  // Text: what lies before the first character 26 (the end of the text).
  std::uint32_t lines = 0;
  std::uint32_t crLf = 0;    // CR LF pairs
  std::uint32_t loneLf = 0;  // LF with no CR before it
  std::uint32_t loneCr = 0;  // CR with no LF after it
  bool endMark = false;      // a character 26 stands before the physical end
  // Lines that do not start with a blank and hold a tab in their first 14
  // characters (the name column of a file list), and the first of them.
  std::uint32_t tabbedNames = 0;
  std::uint32_t firstTabbedName = 0;
  bool notDisk = false;  // a device or a pipe: opened, not read through
};

// Reads the file that a DOS name gives (cut at rt::longestName characters,
// as assign does); the name must not be empty.
[[nodiscard]] FileFacts inspectFile(std::string_view dosName);

// The DOS name as assign keeps it: its first rt::longestName characters, up
// to a zero byte, zero-terminated.
void cutDosName(std::string_view dosName, char (&name)[rt::longestName + 1]);

}  // namespace check

// The module numbers of the run-time error report ("Runtime error NNN at
// MMMM:LLLL."): MMMM is the number of the source file that made the failing
// call. The runtime's table and each program's are made by module_numbers()
// in their CMakeLists.txt (cmake/modulenumbers.cmake).
#pragma once

#include <cstdint>
#include <span>

namespace rt {

// A source file and the module number that the report shows for it.
struct Module {
  std::uint16_t number;
  const char* file;  // the path from the project root: "quorvel/main.cpp"
};

// The module number that the report shows for a source file (the
// runtime's, a library's or the program's), 0 if unknown.
[[nodiscard]] std::uint16_t moduleNumber(const char* sourceFileName);

// Adds the table of a library that the program links (the check library
// adds its own when a check starts) for moduleNumber. The table is not
// copied: it lives in static storage. Adding one again changes nothing; at
// most libraryTables are kept.
inline constexpr int libraryTables = 4;
void addLibraryModules(std::span<const Module> modules);

}  // namespace rt

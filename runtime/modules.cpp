// Module numbers for the location in the run-time error report
// ("Runtime error 002 at MMMM:LLLL."): MMMM is the number of the source file
// that made the failing call, LLLL the line of the call, both hexadecimal.
// The runtime's numbers are in runtime/CMakeLists.txt, each program's and
// library's in its own; a program hands its table to startRuntime, a
// library adds its own.
#include "modules.h"

#include <cstdint>
#include <cstring>

#include "runtime_modules.h"

namespace rt {

namespace {

std::span<const Module> programModules;
std::span<const Module> libraryModules[libraryTables];

bool endsWithPath(const char* path, const char* suffix) {
  std::size_t n = std::strlen(path), m = std::strlen(suffix);
  if (m > n) return false;
  const char* tail = path + (n - m);
  for (std::size_t i = 0; i < m; ++i) {
    char c = tail[i] == '\\' ? '/' : tail[i];
    if (c != suffix[i]) return false;
  }
  return n == m || tail[-1] == '/' || tail[-1] == '\\';
}

std::uint16_t find(std::span<const Module> table, const char* sourceFileName) {
  for (const Module& m : table) {
    if (endsWithPath(sourceFileName, m.file)) return m.number;
  }
  return 0;
}

}  // namespace

void setProgramModules(std::span<const Module> modules) {
  programModules = modules;
}

void addLibraryModules(std::span<const Module> modules) {
  for (std::span<const Module>& table : libraryModules) {
    if (table.data() == modules.data()) return;
    if (table.empty()) {
      table = modules;
      return;
    }
  }
}

std::uint16_t moduleNumber(const char* sourceFileName) {
  if (std::uint16_t number = find(modules, sourceFileName); number != 0) return number;
  for (std::span<const Module> table : libraryModules) {
    if (std::uint16_t number = find(table, sourceFileName); number != 0) return number;
  }
  return find(programModules, sourceFileName);
}

}  // namespace rt

// Module numbers for the location in the run-time error report
// ("Runtime error 002 at MMMM:LLLL."): MMMM is the number of the source file
// that made the failing call, LLLL the line of the call, both hexadecimal.
// The runtime's numbers are in runtime/CMakeLists.txt, each program's in
// its own; a program hands its table to startRuntime.
#include "modules.h"

#include <cstdint>
#include <cstring>

#include "runtime_modules.h"

namespace rt {

namespace {

std::span<const Module> programModules;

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

std::uint16_t moduleNumber(const char* sourceFileName) {
  if (std::uint16_t number = find(modules, sourceFileName); number != 0) return number;
  return find(programModules, sourceFileName);
}

}  // namespace rt

// Module numbers for the location in the run-time error report
// ("Runtime error 002 at MMMM:LLLL."): MMMM is the number of the source file
// that made the failing call, LLLL the line of the call, both hexadecimal.
// Numbers never change once given; new files are appended.
#include <cstdint>
#include <cstring>

#include "rt/failure.h"

namespace rt {

namespace {

struct Module {
  std::uint16_t number;
  const char* file;
};

constexpr Module modules[] = {
    {0x0001, "runtime/failure.cpp"},
    {0x0002, "runtime/textfile.cpp"},
    {0x0003, "runtime/recordfile.cpp"},
    {0x0004, "runtime/console.cpp"},
    {0x0005, "runtime/dosfile.cpp"},
    {0x0006, "runtime/inforequest.cpp"},
    {0x0007, "runtime/diagnostic.cpp"},
    {0x0010, "quorvel/main.cpp"},
    {0x0011, "quorvel/controlfile.cpp"},
    {0x0012, "quorvel/homedirectory.cpp"},
    {0x0013, "quorvel/dropfile.cpp"},
    {0x0014, "quorvel/areaflags.cpp"},
    {0x0015, "quorvel/areareport.cpp"},
    {0x0016, "quorvel/banner.cpp"},
    {0x0020, "pellucid/main.cpp"},
    {0x0021, "pellucid/noticeconfig.cpp"},
    {0x0022, "pellucid/faxnotice.cpp"},
    {0x0023, "pellucid/messagenumber.cpp"},
    {0x0024, "pellucid/usage.cpp"},
};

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

}  // namespace

std::uint16_t moduleNumber(const char* sourceFileName) {
  for (const Module& m : modules) {
    if (endsWithPath(sourceFileName, m.file)) return m.number;
  }
  return 0;
}

}  // namespace rt

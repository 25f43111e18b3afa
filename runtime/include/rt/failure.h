// Failure reporting: the pending code, the checked operations and the
// run-time error report. Program start and end are in rt/program.h.
//
// One program-wide code, pendingError, holds the outcome of file operations.
// Checked operations end the program through RunError when they leave it
// non-zero; the unchecked forms (namespace rt::unchecked) only leave it there
// for ioResult, and are meant for existence probes.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "rt/doserror.h"

namespace rt {

// Where a checked call was made; named in the run-time error report. As a
// defaulted last argument, Site::current() takes the caller's file and line
// (the compilers' builtins; clang 14 has no std::source_location).
struct Site {
  const char* file = "";
  unsigned line = 0;

  static constexpr Site current(const char* file = __builtin_FILE(),
                                unsigned line = __builtin_LINE()) {
    return Site{file, line};
  }
};

// The code of the last failed operation, 0 when there is none.
extern std::uint16_t pendingError;

// Records a failure: the code replaces whatever was pending.
inline void setError(std::uint16_t code) {
  pendingError = code;
}

// Returns pendingError and clears it.
[[nodiscard]] std::uint16_t ioResult();

// Hands on standardOutput, writes "Runtime error NNN at MMMM:LLLL." and ends
// the program with the code as exit code. The location is the module number
// of the calling source file and the line of the call (see reportLocation).
// The cause in words goes to standard error, also when the report cannot be
// written to standard output.
[[noreturn]] void RunError(std::uint16_t code, Site site = Site::current());

// RunError for a failure of an operation on a file: the report is the same,
// and a line on standard error names the file (its DOS name as the program
// used it, and the host path it resolves to) and the cause in words. An
// empty name stands for a standard stream, standardStream 0 (input) or 1
// (output). Every checked file operation ends this way.
[[noreturn]] void RunErrorOn(std::uint16_t code, std::string_view dosName, int standardStream,
                             Site site = Site::current());

// Ends the program through RunErrorOn when a code is pending. Every checked
// file operation is its unchecked form followed by this (see checked).
inline void checkOn(const char* dosName, int standardStream, const Site& site) {
  if (pendingError != 0) RunErrorOn(pendingError, dosName, standardStream, site);
}

// The checked form of a file operation, made from its unchecked form: runs
// operation on file, then checkOn with the file's name, and passes the
// result on. standardStream is what an empty name stands for.
//   void openRead(TextFile& file, Site site) { checked(site, 0, unchecked::openRead, file); }
template <typename File, typename Operation, typename... Arguments>
inline auto checked(const Site& site, int standardStream, Operation operation, File& file,
                    Arguments&&... arguments) {
  if constexpr (std::is_void_v<std::invoke_result_t<Operation, File&, Arguments...>>) {
    operation(file, std::forward<Arguments>(arguments)...);
    checkOn(file.name, standardStream, site);
  } else {
    auto result = operation(file, std::forward<Arguments>(arguments)...);
    checkOn(file.name, standardStream, site);
    return result;
  }
}

// The location text of the report, "MMMM:LLLL" (upper-case hexadecimal).
void reportLocation(Site site, char (&text)[10]);

}  // namespace rt

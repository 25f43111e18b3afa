// Failure reporting, program start and end, and the command line.
//
// One program-wide code, pendingError, holds the outcome of file operations.
// Checked operations end the program through RunError when they leave it
// non-zero; the unchecked forms (namespace rt::unchecked) only leave it there
// for ioResult, and are meant for existence probes.
#pragma once

#include <cstdint>

#include "rt/doserror.h"
#include "rt/shortstring.h"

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
std::uint16_t ioResult();

// Ends the program through RunError when a code is pending.
void check(Site site = Site::current());

// Hands on standardOutput, writes "Runtime error NNN at MMMM:LLLL." and ends
// the program with the code as exit code. The location is the module number
// of the calling source file and the line of the call (see reportLocation).
[[noreturn]] void RunError(std::uint16_t code, Site site = Site::current());

// Ends the program with the exit code and no report.
[[noreturn]] void halt(int code);

// The n-th command-line argument (from 1), empty when there is none.
ShortString programArgument(int n);

// Starts the run-time services: pendingError 0, the standard streams open,
// the command line taken, the user interrupt ending the program with 255.
void startRuntime(int argc, char** argv);

// The module number that the report shows for a source file, 0 if unknown.
std::uint16_t moduleNumber(const char* sourceFileName);

// The location text of the report, "MMMM:LLLL" (upper-case hexadecimal).
void reportLocation(Site site, char (&text)[10]);

// Hooks for the console: run as the program ends (after standardOutput has
// been handed on, before the report), and when a user interrupt arrives
// (from a signal handler, so it may only do async-signal-safe work).
void setExitHook(void (*hook)());
void setInterruptHook(void (*hook)());

// For tests and fuzzers: replaces the final process exit. The hook must not
// return (it may throw or longjmp); when it does, the process exits anyway.
void setTerminateHook(void (*hook)(int exitCode));

}  // namespace rt

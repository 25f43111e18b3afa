// Program start and end, and the command line: the run-time services
// started, the arguments as DOS passed them, the end without a report, and
// the hooks that the console, a dry run and the tests hang on the end.
#pragma once

#include <span>

#include "rt/modulenumbers.h"
#include "rt/shortstring.h"

namespace rt {

struct Site;

// Starts the run-time services: pendingError 0, the standard streams open,
// the command line taken, the user interrupt ending the program with 255,
// the program's name for diagnostics taken from argv[0] until
// setProgramName gives it, and the DOS_* settings checked (a bad value gets
// a warning on standard error, and its default is used). programModules
// numbers the program's own source files in reports.
void startRuntime(int argc, char** argv, std::span<const Module> programModules = {});

// The n-th command-line argument (from 1), empty when there is none.
[[nodiscard]] ShortString programArgument(int n);

// Ends the program with the exit code and no report.
[[noreturn]] void halt(int code);

// Hooks for the console: run as the program ends (after standardOutput has
// been handed on, before the report), and when a user interrupt arrives
// (from a signal handler, so it may only do async-signal-safe work).
void setExitHook(void (*hook)());
void setInterruptHook(void (*hook)());

// For a dry run: called first by RunError (with the error's code and site)
// and by halt (with the exit code and no site), before anything is closed
// or reported. The trap must not return (it throws); when it does, the
// program ends as it would without it. nullptr removes it.
void setEndTrap(void (*trap)(int code, const Site* site));

// For tests and fuzzers: replaces the final process exit. The hook must not
// return (it may throw or longjmp); when it does, the process exits anyway.
void setTerminateHook(void (*hook)(int exitCode));

}  // namespace rt

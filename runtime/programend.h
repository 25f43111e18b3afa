// The end of a program, shared by halt (program.cpp) and RunError
// (failure.cpp): program.cpp settles and closes what the run has open and
// exits; failure.cpp adds the line on standard error that goes with a
// report.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

struct Site;

// Calls the end trap of setEndTrap, if one is set.
void runEndTrap(int code, const Site* site);

// Settles staged files, closes the standard streams, runs the exit hook,
// writes the report (when there is one) and its cause, and exits with the
// code's low byte.
[[noreturn]] void endProgram(int code, const char* report, std::size_t reportLength);

// The line on standard error that goes with a report: the file that the
// failing operation was about (if RunErrorOn named one), the cause in words
// and the report's number.
void writeReportCause(std::uint16_t code);

// No file is known to have failed: the state at program start.
void forgetFailedFile();

}  // namespace rt

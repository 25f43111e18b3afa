// Messages for people on standard error: one line each, beginning with the
// program's name and a colon. Standard output keeps its exact bytes.
#pragma once

#include <initializer_list>
#include <string_view>

namespace rt {

// The name that begins every line ("quorvel"); set once at start-up.
void setProgramName(std::string_view name);
[[nodiscard]] std::string_view programName();

// Writes "NAME: " and the parts, then a line feed, in one write to standard
// error. Control characters in the parts are shown as '?', so that a name
// read from a file cannot move the cursor or split the line. A failure to
// write is ignored: a diagnostic never changes the run's outcome.
void writeDiagnostic(std::initializer_list<std::string_view> parts);

// With true, writeDiagnostic writes nothing: a dry run tells about every
// problem on standard output itself, and fuzzers, which run the programs'
// failing steps thousands of times a second, keep their own output clear.
void muteDiagnostics(bool mute);
bool diagnosticsMuted();

}  // namespace rt

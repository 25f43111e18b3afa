// The cause of a failure in words, for people: what a DOS error number
// means for the file it was about, and what to do where that is clear
// ("drive C: is not mapped; set DOS_DRIVE_C to its host directory").
// The run-time error report keeps its numbers; these words go on standard
// error beside it, and serve any other message about a file that fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rt {

// The cause of error `code` on the DOS name (empty: a standard stream, or no
// file at all), looked up on the host as it is now. Writes a zero-terminated
// text of at most size - 1 characters; returns its length.
[[nodiscard]] std::size_t describeCause(std::uint16_t code, std::string_view dosName, char* text,
                                        std::size_t size);

// The file as a message names it: "C:\BBS\VARNIK.SYS (/srv/bbs/BBS/VARNIK.SYS)",
// the DOS name as the program used it and the host path it resolves to; the
// name alone when it resolves to no path (a drive that is not mapped, a
// missing directory: the cause says which). An empty name is "standard
// input" (standardStream 0) or "standard output" (1). Returns the length.
[[nodiscard]] std::size_t describeFile(std::string_view dosName, int standardStream, char* text,
                                       std::size_t size);

// Writes "PROGRAM: FILE: CAUSE" and then `after` as one line on standard
// error (see writeDiagnostic); without a file (hasFile false) the line is
// "PROGRAM: CAUSE" and `after`.
void writeFailureDiagnostic(std::uint16_t code, bool hasFile, std::string_view dosName,
                            int standardStream, std::string_view after);

// The cause that the next failure's line on standard error shows in place
// of its number's meaning ("the address has no \":\" (write
// zone:net/node)"), for a failure whose reason the step knows better.
void explainNextFailure(std::string_view cause);

}  // namespace rt

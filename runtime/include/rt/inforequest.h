// The command line of programs whose one argument is a file name: --help
// and --version, arguments beyond the first, and a file that is to come
// from a terminal.
#pragma once

#include <span>
#include <string_view>

namespace rt {

// When "--help", "-h", "-?" or "/?" is the only argument, writes the usage
// lines, and for "--version" or "-V" the version line, on standardOutput
// (each with CR LF) and halts with 0. Otherwise it returns, so that any
// other argument keeps its meaning, after a warning on standard error that
// names the arguments beyond the first (beyond the second after "--check",
// whose file name follows it): they are ignored.
void answerInfoRequest(std::span<const std::string_view> usageLines, std::string_view version);

// For a file that is read from standard input because no name was given
// ("the control file"): when standard input is a terminal, says on standard
// error that the program reads it from there, before it waits for it.
void noteTerminalInput(std::string_view what);

}  // namespace rt

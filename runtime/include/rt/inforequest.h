// The command line of programs whose one argument is a file name: --help
// and --version, arguments beyond the first, and a file that is to come
// from a terminal.
#pragma once

#include <span>
#include <string_view>

namespace rt {

// The package's version ("1.0.0"), the one its build gives it.
[[nodiscard]] std::string_view packageVersion();

// The lines that --version shows after "NAME VERSION": the copyright and
// the licence.
inline constexpr std::string_view versionNotice[] = {
    "Copyright (C) 2026 the quorvel and pellucid developers.",
    "License: MIT (the file LICENSE; /usr/share/doc/bbs-dos-tools/copyright).",
    "This is free software: you are free to change and redistribute it.",
    "There is NO WARRANTY, to the extent permitted by law.",
};

// Where --help tells people to report bugs.
inline constexpr std::string_view bugAddress = "maintainers@bbs-dos-tools.example";

// When "--help", "-h", "-?" or "/?" is the only argument, writes the usage
// lines, and for "--version" or "-V" the program's name and the package's
// version, then versionNotice, on standardOutput (each line with CR LF) and
// halts with 0. Otherwise it returns, so that any other argument keeps its
// meaning, after a warning on standard error that names the arguments
// beyond the first (beyond the second after fileOption, the program's
// option whose file name follows it): they are ignored.
void answerInfoRequest(std::span<const std::string_view> usageLines, std::string_view fileOption);

// For a file that is read from standard input because no name was given
// ("the control file"): when standard input is a terminal, says on standard
// error that the program reads it from there, before it waits for it.
void noteTerminalInput(std::string_view what);

}  // namespace rt

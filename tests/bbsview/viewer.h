// Runs bbsview on display-file bytes and gives back what it wrote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bbstest.h"

namespace bbsviewtest {

// bbsview with the options, on a file holding the bytes; NO_COLOR is
// dropped from the environment unless the test sets it.
inline bbstest::RunResult view(std::string_view bytes, std::vector<std::string> options = {},
                               std::vector<std::string> environment = {}) {
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "DIRSALL.BBS", bytes);
  options.push_back((dir / "DIRSALL.BBS").string());
  bbstest::RunOptions run{.removeEnvironment = {"NO_COLOR"}};
  run.extraEnvironment = std::move(environment);
  return bbstest::runProgram(BBSVIEW_EXE, options, run);
}

// What a terminal gets: colours asked for, since the tests read a pipe.
inline std::string terminalOutput(std::string_view bytes) {
  return view(bytes, {"--color=always"}).output;
}

inline std::string plainOutput(std::string_view bytes) {
  return view(bytes, {"--plain"}).output;
}

// The SGR sequence for foreground and background numbers as ANSI counts them.
inline std::string sgr(int foreground, int background) {
  return "\x1b[0;" + std::to_string(foreground) + ";" + std::to_string(background) + "m";
}

inline const std::string reset = "\x1b[0m";

}  // namespace bbsviewtest

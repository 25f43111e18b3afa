// quorvel --check: a dry run that explains the set-up.
#pragma once

#include <string_view>

#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace quorvel {

// Runs every reading step of a real run on the control file name (standard
// input when empty), in the same order and with the same rules, and writes
// nothing: one line per item on standard output, problems marked with a
// leading "!". Ends the program with the exit code that the real run would
// end with, 0 when it would succeed.
[[noreturn]] void runCheck(std::string_view controlFileName);

// Creates the display file under homeDirectory, staged (checked), in the run
// and in the check; the check's dry run only foretells the stage, and the
// step ends there.
void createDisplayFile(rt::ShortString homeDirectory, rt::TextFile& displayFile);

}  // namespace quorvel

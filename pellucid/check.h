// pellucid --check: a dry run that explains the set-up.
#pragma once

#include <string_view>

#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace pellucid {

// Reads the configuration file name (standard input when empty), the fax
// log and the netmail directory as a real run would, in the same order and
// with the same rules, and writes nothing: one line per item on standard
// output, problems marked with a leading "!". Ends the program with the exit
// code that the real run would end with, 0 when it would succeed.
[[noreturn]] void runCheck(std::string_view configFileName);

// Opens the fax log for reading (checked), in the run and in the check.
void openFaxLog(const rt::ShortString& logPath, rt::TextFile& log);

// Closes it (checked), in the run and in the check, after the three lines
// are read.
void closeFaxLog(rt::TextFile& log);

}  // namespace pellucid

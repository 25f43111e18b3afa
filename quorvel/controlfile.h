// The control file named on the command line (standard input without one).
#pragma once

#include <string_view>

#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace quorvel {

// Opens the control file name (standard input when empty) into file and
// reads lines 1 to 3; returns line 1, the directory of VARNIK.SYS and
// SYSDAT2.DAT. Lines 2 and 3 are not used. The file stays open at the start
// of line 4.
rt::ShortString openControlFile(std::string_view name, rt::TextFile& file);

// Reads line 4 of the control file that openControlFile left open: the
// display file's first text, at most 255 characters of it.
rt::ShortString readDisplayPrefix(rt::TextFile& file);

// Closes the control file at the end of the run.
void closeControlFile(rt::TextFile& file);

}  // namespace quorvel

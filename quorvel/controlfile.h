// The control file named on the command line (standard input without one).
#pragma once

namespace quorvel {

// Opens the control file into runState.controlFile and reads lines 1 to 3;
// the file stays open at the start of line 4.
void openControlFile();

}  // namespace quorvel

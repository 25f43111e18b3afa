// The values that pass between the steps of one quorvel run.
#pragma once

#include <cstdint>

#include "areaflags.h"
#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace quorvel {

struct RunState {
  rt::TextFile controlFile;       // open from openControlFile to the end of the run
  rt::ShortString dropDirectory;  // control line 1: where VARNIK.SYS and SYSDAT2.DAT lie
  rt::ShortString controlLine2;   // read and never used
  rt::ShortString controlLine3;   // read and never used
  rt::ShortString homeDirectory;  // the BBS home directory from SYSDAT2.DAT
  std::int16_t conferenceCount = 0;
  std::int16_t areaCount = 0;
  AccessFlags accessFlags;
  std::int16_t securityLevel = 0;
  rt::TextFile displayFile;       // DISPLAY\DIRSALL.BBS, closed by writeAreaReport
  rt::ShortString displayPrefix;  // control line 4: the display file's first text
};

// The one run of the program.
extern RunState runState;

}  // namespace quorvel

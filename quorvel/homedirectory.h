// The BBS home directory, record 0 of SYSDAT2.DAT.
#pragma once

#include "rt/shortstring.h"

namespace quorvel {

rt::ShortString readHomeDirectory(rt::ShortString dropDirectory);

}  // namespace quorvel

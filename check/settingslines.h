// The check's lines about the settings (rt/settings.h).
#pragma once

#include "check/checkrun.h"

namespace check {

// The settings file as found and every setting in force with its origin,
// one line each; the file's problems are marked.
void describeSettings(CheckRun& c);

}  // namespace check

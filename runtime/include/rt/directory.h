// Listing a directory as a checked operation: a failure ends the program
// through RunErrorOn, naming the directory, with the caller's line in the
// report, as every checked file operation does.
#pragma once

#include <cstdint>

#include "rt/dosfile.h"
#include "rt/failure.h"

namespace rt {

// Calls visit for every entry name of the directory (dosListDirectory: in
// host spelling, without "." and ".."; visit returns false to stop).
inline void listDirectory(const char* dosDirectory, bool (*visit)(void* context, const char* name),
                          void* context, Site site = Site::current()) {
  if (std::uint16_t code = dosListDirectory(dosDirectory, visit, context); code != 0) {
    RunErrorOn(code, dosDirectory, 0, site);
  }
}

}  // namespace rt

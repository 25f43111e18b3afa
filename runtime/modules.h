// The module numbers of the run-time error report: the runtime's own table
// and the one the program hands over at start-up.
#pragma once

#include <span>

#include "rt/modulenumbers.h"

namespace rt {

// Keeps the program's table for moduleNumber (not copied: it lives in
// static storage).
void setProgramModules(std::span<const Module> modules);

}  // namespace rt

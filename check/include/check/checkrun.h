// One check (a program's --check): a dry run of the program's reading
// steps (rt/dryrun.h) that tells on standard output what each step would
// read and how the real run would end. Its lines go to a text file of their
// own on the process's standard output, problems marked with "! "; the last
// one gives the real run's exit code, which the check ends with.
#pragma once

#include <cstdint>
#include <string_view>

#include "check/checkline.h"
#include "check/filefacts.h"
#include "rt/dosfile.h"
#include "rt/dryrun.h"
#include "rt/textfile.h"

namespace check {

struct CheckRun {
  rt::TextFile out;  // the process's standard output
  CheckLine line;
  bool stopped = false;  // a step would have ended the real run
  int exitCode = 0;      // the real run's: that of the first step that ends it
  int problems = 0;      // lines marked "!"
  // Handles held from where the run creates its output file on, as the
  // run holds that file and its temporary's lock (holdHandles).
  rt::HostFile held[2];
};

// Starts the check: the dry run (rt::startDryRun), and its first lines, one
// naming the program, then the settings file and the settings in force.
void startCheck(CheckRun& c, std::string_view program);

// Writes the line built in c.line, marked "!" for a problem.
void emit(CheckRun& c, bool problem = false);

// A step would end the real run with the exit code; the first one counts.
void noteStop(CheckRun& c, int exitCode);

// The cause in words, as the diagnostics give it, and the number: "file not
// found (2)".
void putCause(CheckRun& c, std::uint16_t code, std::string_view dosName);
void putSize(CheckRun& c, std::uint32_t size);

// "; a real run ends here with Runtime error 002 at 0012:0021." (or "would
// end here" after an earlier stop), or for a halt, the text the step showed
// and its exit code.
void putStop(CheckRun& c, const rt::StepStop& stop);

// The line of a step that stopped: what it was reading, why, and how the
// real run ends; notes the stop.
void stopLine(CheckRun& c, std::string_view what, std::string_view dosName, const FileFacts& facts,
              const rt::StepStop& stop);

// "WHAT: not read: WHY", for a step that needs what an earlier one lacked.
void notRead(CheckRun& c, std::string_view what, std::string_view why);

// Holds count (at most 2) more handles of the process for the rest of the
// check, as the run holds the files it creates from here on, so that every
// later open meets the limit where the run's would: 0, or the code that the
// run's create would end with (4 when no handle is left; then none is held).
[[nodiscard]] std::uint16_t holdHandles(CheckRun& c, int count);

// Writes the result line and ends the program with the real run's exit code.
[[noreturn]] void finishCheck(CheckRun& c);

}  // namespace check

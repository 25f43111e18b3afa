// The runtime's side of a dry run: a program's reading steps run one after
// the other as in a real run, and a step that would end the program hands
// back how the real run would end instead. What the steps write on
// standardOutput is kept aside and their diagnostics on standard error are
// muted, so that the dry run's own lines are all that is shown. The wording
// of such a run is the program's (the check library, check/).
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/dosfile.h"
#include "rt/failure.h"
#include "rt/shortstring.h"

namespace rt {

// How a step ended that did not return: the exit code that the real run
// would end with and, for a run-time error, the site of the failing call.
struct StepStop {
  int exitCode = 0;
  bool runError = false;
  Site site;
};

// Thrown by a foretold stage (rt/staging.h) to end its step as done.
struct StageForetold {};

// What the last stage that a dry run foretold would be: how a replace stage
// writes its file and, for a device that takes no bytes (a full one), the
// code that the run's first write fails with (0 otherwise). Such a device
// opens: the run ends at that write, not at the stage.
struct ForetoldStage {
  InPlace way = InPlace::no;
  std::uint16_t writeCode = 0;
};
[[nodiscard]] ForetoldStage foretoldStage();

// Runs step; false, with the stop filled in, when it would have ended the
// program. The code left pending by a stop is cleared, and the files the
// step opened and did not close are closed, so that the next step starts as
// a real run's would: with the handles a real run has. A file that such a
// step left open is closed then; closing it again does nothing.
template <typename Step>
[[nodiscard]] bool runStep(Step&& step, StepStop& stop) {
  std::uint32_t mark = dosOpenMark();
  try {
    step();
    return true;
  } catch (const StageForetold&) {
    dosCloseSince(mark);
    return true;
  } catch (const StepStop& stopped) {
    stop = stopped;
    dosCloseSince(mark);
    pendingError = 0;
    return false;
  }
}

// Starts the dry run: from here on RunError and halt throw a StepStop,
// what is written on standardOutput is kept (keptOutput), not shown, and
// the diagnostics on standard error are muted.
void startDryRun();

// Ends it: RunError and halt end the program again.
void endDryRun();

// The text that standardOutput got since the last clearKeptOutput, its
// first 255 characters.
[[nodiscard]] std::string_view keptOutput();
void clearKeptOutput();

// The report a real run writes for a run-time error, without its line end:
// "Runtime error 002 at 0012:0021.".
[[nodiscard]] ShortString reportText(const StepStop& stop);

// Whether a DOS name resolves to a device, a pipe or a socket, found without
// opening it: a dry run must not read what may never end or what belongs
// to the real run.
[[nodiscard]] bool dosNamesDevice(const char* dosName);

// Whether two names are one for DOS: the same without regard to case.
[[nodiscard]] bool dosSameName(std::string_view a, std::string_view b);

// Whether the names that a create makes are spelt in lower case
// (DOS_NAME_CASE=lower), for a dry run that tells what a run would make.
[[nodiscard]] bool dosNewNamesLower();

}  // namespace rt

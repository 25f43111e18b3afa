// Dry runs: the trap that turns the end of the program into a StepStop, the
// kept standard output, and what the DOS layer tells a dry run about names.
#include "rt/dryrun.h"

#include <cstdio>

#include "dosname.h"
#include "namefacts.h"
#include "rt/diagnostic.h"
#include "rt/program.h"
#include "rt/staging.h"
#include "rt/textfile.h"

namespace rt {

namespace {

struct KeptOutput {
  std::size_t length = 0;
  char text[255];
};
KeptOutput kept;

bool foretelling = false;
ForetoldStage foretold;

std::uint16_t keepOutput(TextFile&, const std::uint8_t* data, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count && kept.length < sizeof kept.text; ++i) {
    kept.text[kept.length++] = static_cast<char>(data[i]);
  }
  return 0;
}

[[noreturn]] void stopStep(int code, const Site* site) {
  StepStop stop;
  stop.exitCode = code & 0xFF;
  stop.runError = site != nullptr;
  if (site != nullptr) stop.site = *site;
  throw stop;
}

}  // namespace

void startDryRun() {
  pendingError = 0;
  standardOutput.handOver = keepOutput;
  kept.length = 0;
  setEndTrap(stopStep);
  // The steps' own lines on standard error would repeat what the dry run
  // says, and in other words.
  muteDiagnostics(true);
  foretelling = true;
}

void endDryRun() {
  setEndTrap(nullptr);
  foretelling = false;
}

bool stagesForetold() {
  return foretelling;
}

void foretellStage(const char* name, StageMode mode, const Site& site) {
  foretold = {};
  std::uint16_t code = dosCheckStage(name, mode, &foretold.way);
  if (code == err::writeFailure && foretold.way == InPlace::device) {
    foretold.writeCode = code;
    code = 0;
  }
  if (code != 0) RunErrorOn(code, name, 1, site);
  throw StageForetold{};
}

ForetoldStage foretoldStage() {
  return foretold;
}

std::string_view keptOutput() {
  // A step that stopped left its last text in the buffer, not handed over.
  TextFile& output = standardOutput;
  if (output.mode == FileMode::writing && output.pos > 0) {
    keepOutput(output, output.buffer, output.pos);
    output.pos = 0;
  }
  return {kept.text, kept.length};
}

void clearKeptOutput() {
  kept.length = 0;
}

ShortString reportText(const StepStop& stop) {
  char location[10];
  reportLocation(stop.site, location);
  char text[48];
  int n = std::snprintf(text, sizeof text, "Runtime error %03u at %s.",
                        static_cast<unsigned>(stop.exitCode % 1000), location);
  return shortString({text, static_cast<std::size_t>(n)});
}

bool dosNamesDevice(const char* dosName) {
  NameFacts found;
  dosExamineName(dosName, found);
  return found.device;
}

bool dosSameName(std::string_view a, std::string_view b) {
  return sameNameIgnoringCase(a.data(), a.size(), b.data(), b.size());
}

bool dosNewNamesLower() {
  return newNameCase() == NameCase::lower;
}

}  // namespace rt

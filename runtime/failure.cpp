// Failure reporting: the pending code and the run-time error report.
#include "rt/failure.h"

#include <cstdio>

#include "dosname.h"
#include "programend.h"
#include "rt/failurecause.h"
#include "rt/modulenumbers.h"

namespace rt {

std::uint16_t pendingError = 0;

namespace {

// The file that the failing operation of a RunErrorOn was about, kept for
// the line on standard error.
struct FailedFile {
  // While false, the other two fields are stale and must not be reported.
  bool known = false;
  int standardStream = 0;
  char name[80];
};
FailedFile failedFile;

}  // namespace

void writeReportCause(std::uint16_t code) {
  char after[32];
  std::snprintf(after, sizeof after, " (run-time error %03u)", static_cast<unsigned>(code % 1000));
  // The name goes along even when known is false; the flag decides whether it is used. Clearing it
  // afterwards keeps a later report from naming this file.
  writeFailureDiagnostic(code, failedFile.known, failedFile.name, failedFile.standardStream, after);
  failedFile.known = false;
}

void forgetFailedFile() {
  failedFile.known = false;
}

// Reading clears the code, so a second call in a row gives 0; keep the result if it is needed
// twice.
std::uint16_t ioResult() {
  std::uint16_t code = pendingError;
  pendingError = 0;
  return code;
}

void reportLocation(Site site, char (&text)[10]) {
  std::snprintf(text, sizeof text, "%04X:%04X", moduleNumber(site.file),
                static_cast<unsigned>(site.line & 0xFFFF));
}

void RunError(std::uint16_t code, Site site) {
  // Comes before any report is built: in a dry run the trap throws, and nothing below it runs.
  runEndTrap(code, &site);
  char location[10];
  reportLocation(site, location);
  char report[48];
  int n = std::snprintf(report, sizeof report, "Runtime error %03u at %s.\r\n",
                        static_cast<unsigned>(code % 1000), location);
  endProgram(code, report, static_cast<std::size_t>(n));
}

void RunErrorOn(std::uint16_t code, std::string_view dosName, int standardStream, Site site) {
  // The file is noted first because RunError does not come back here.
  bindName(failedFile.name, dosName);
  failedFile.standardStream = standardStream;
  failedFile.known = true;
  RunError(code, site);
}

}  // namespace rt

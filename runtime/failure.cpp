// Failure reporting, program start and end, the command line.
#include "rt/failure.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dosname.h"
#include "modules.h"
#include "rt/diagnostic.h"
#include "rt/dosfile.h"
#include "rt/failurecause.h"
#include "rt/settings.h"
#include "rt/textfile.h"

namespace rt {

std::uint16_t pendingError = 0;

namespace {

void (*exitHook)() = nullptr;
void (*interruptHook)() = nullptr;
void (*terminateHook)(int) = nullptr;
void (*endTrap)(int, const Site*) = nullptr;

// The command line as DOS passed it: at most 127 characters.
char commandLine[128];
std::size_t commandLength = 0;

extern "C" void onInterrupt(int) {
  dosSettleStagesAtInterrupt();
  if (interruptHook != nullptr) interruptHook();
  std::_Exit(255);
}

void takeCommandLine(int argc, char** argv) {
  commandLength = 0;
  for (int i = 1; i < argc; ++i) {
    for (const char* p = (i > 1 ? " " : ""); *p != '\0' && commandLength < 127; ++p) {
      commandLine[commandLength++] = *p;
    }
    for (const char* p = argv[i]; *p != '\0' && commandLength < 127; ++p) {
      commandLine[commandLength++] = *p;
    }
  }
  commandLine[commandLength] = '\0';
}

bool isSeparator(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// The file that the failing operation of a RunErrorOn was about, kept for
// the line on standard error.
struct FailedFile {
  bool known = false;
  int standardStream = 0;
  char name[80];
};
FailedFile failedFile;

// The line on standard error that goes with a report: the file, the cause
// in words and the report's number.
void writeCause(std::uint16_t code) {
  char after[32];
  std::snprintf(after, sizeof after, " (run-time error %03u)", static_cast<unsigned>(code % 1000));
  writeFailureDiagnostic(code, failedFile.known, failedFile.name, failedFile.standardStream, after);
  failedFile.known = false;
}

// Everything but the file name, for the name that diagnostics begin with.
std::string_view baseName(const char* path) {
  std::string_view name = path == nullptr ? "" : path;
  std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.size() > 4) {
    std::string_view ext = name.substr(name.size() - 4);
    if (ext == ".exe" || ext == ".EXE") name.remove_suffix(4);
  }
  return name;
}

[[noreturn]] void finish(int code, const char* report, std::size_t reportLength) {
  // A file still staged is put in place or removed: no run that ends leaves
  // a temporary file behind.
  dosSettleStages();
  unchecked::close(standardInput);
  unchecked::close(standardOutput);
  if (exitHook != nullptr) exitHook();
  if (report != nullptr) {
    // A report that standard output does not take (closed, full, a broken
    // pipe) is lost; the exit code and the line on standard error still tell.
    HostFile out = dosStandardStream(1);
    std::uint32_t written = 0;
    (void)dosWrite(out, report, static_cast<std::uint32_t>(reportLength), written);
    writeCause(static_cast<std::uint16_t>(code));
  }
  if (terminateHook != nullptr) terminateHook(code & 0xFF);
  std::exit(code & 0xFF);
}

}  // namespace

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
  if (endTrap != nullptr) endTrap(code, &site);
  char location[10];
  reportLocation(site, location);
  char report[48];
  int n = std::snprintf(report, sizeof report, "Runtime error %03u at %s.\r\n",
                        static_cast<unsigned>(code % 1000), location);
  finish(code, report, static_cast<std::size_t>(n));
}

void RunErrorOn(std::uint16_t code, std::string_view dosName, int standardStream, Site site) {
  bindName(failedFile.name, dosName);
  failedFile.standardStream = standardStream;
  failedFile.known = true;
  RunError(code, site);
}

void halt(int code) {
  if (endTrap != nullptr) endTrap(code, nullptr);
  finish(code, nullptr, 0);
}

ShortString programArgument(int n) {
  std::size_t i = 0;
  for (int index = 1; index <= n; ++index) {
    while (i < commandLength && isSeparator(commandLine[i])) ++i;
    std::size_t start = i;
    while (i < commandLength && !isSeparator(commandLine[i])) ++i;
    if (start == i) break;
    if (index == n) return shortString({commandLine + start, i - start});
  }
  return ShortString{};
}

void startRuntime(int argc, char** argv, std::span<const Module> programModules) {
  pendingError = 0;
  failedFile.known = false;
  setProgramModules(programModules);
  dosStartHost();
  if (programName().empty() && argc > 0) setProgramName(baseName(argv[0]));
  checkSettings();
  takeCommandLine(argc, argv);
  assign(standardInput, "");
  unchecked::openRead(standardInput);
  assign(standardOutput, "");
  unchecked::create(standardOutput);
  pendingError = 0;
  std::signal(SIGINT, onInterrupt);
}

void setExitHook(void (*hook)()) {
  exitHook = hook;
}
void setInterruptHook(void (*hook)()) {
  interruptHook = hook;
}
void setEndTrap(void (*trap)(int, const Site*)) {
  endTrap = trap;
}
void setTerminateHook(void (*hook)(int)) {
  terminateHook = hook;
}

}  // namespace rt

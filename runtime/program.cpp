// Program start and end, and the command line.
#include "rt/program.h"

#include <csignal>
#include <cstdlib>
#include <string_view>

#include "modules.h"
#include "programend.h"
#include "rt/diagnostic.h"
#include "rt/dosfile.h"
#include "rt/failure.h"
#include "rt/settings.h"
#include "rt/textfile.h"

namespace rt {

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

}  // namespace

void runEndTrap(int code, const Site* site) {
  if (endTrap != nullptr) endTrap(code, site);
}

void endProgram(int code, const char* report, std::size_t reportLength) {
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
    writeReportCause(static_cast<std::uint16_t>(code));
  }
  if (terminateHook != nullptr) terminateHook(code & 0xFF);
  std::exit(code & 0xFF);
}

void halt(int code) {
  runEndTrap(code, nullptr);
  endProgram(code, nullptr, 0);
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
  forgetFailedFile();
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

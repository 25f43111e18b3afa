// Failure reporting, program start and end, the command line.
#include "rt/failure.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rt/dosfile.h"
#include "rt/textfile.h"

namespace rt {

std::uint16_t pendingError = 0;

namespace {

void (*exitHook)() = nullptr;
void (*interruptHook)() = nullptr;
void (*terminateHook)(int) = nullptr;

// The command line as DOS passed it: at most 127 characters.
char commandLine[128];
std::size_t commandLength = 0;

extern "C" void onInterrupt(int) {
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

[[noreturn]] void finish(int code, const char* report, std::size_t reportLength) {
  unchecked::close(standardInput);
  unchecked::close(standardOutput);
  if (exitHook != nullptr) exitHook();
  if (report != nullptr) {
    HostFile out = dosStandardStream(1);
    std::uint32_t written = 0;
    dosWrite(out, report, static_cast<std::uint32_t>(reportLength), written);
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

void check(Site site) {
  if (pendingError != 0) RunError(pendingError, site);
}

void reportLocation(Site site, char (&text)[10]) {
  std::snprintf(text, sizeof text, "%04X:%04X", moduleNumber(site.file),
                static_cast<unsigned>(site.line & 0xFFFF));
}

void RunError(std::uint16_t code, Site site) {
  char location[10];
  reportLocation(site, location);
  char report[48];
  int n = std::snprintf(report, sizeof report, "Runtime error %03u at %s.\r\n",
                        static_cast<unsigned>(code % 1000), location);
  finish(code, report, static_cast<std::size_t>(n));
}

void halt(int code) {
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

void startRuntime(int argc, char** argv) {
  pendingError = 0;
  dosStartHost();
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
void setTerminateHook(void (*hook)(int)) {
  terminateHook = hook;
}

}  // namespace rt

#include "rt/inforequest.h"

#include "rt/diagnostic.h"
#include "rt/dosfile.h"
#include "rt/program.h"
#include "rt/textfile.h"

namespace rt {

namespace {

// The answer must reach standard output before it counts as given: the
// checked close passes it on, and a failed write (a closed pipe, a full
// disk) ends the run with its report instead of with 0.
void writeLines(std::span<const std::string_view> lines) {
  for (std::string_view line : lines) {
    writeString(standardOutput, line);
    writeLineEnd(standardOutput);
  }
  close(standardOutput);
}

bool isHelpRequest(std::string_view argument) {
  return argument == "--help" || argument == "-h" || argument == "-?" || argument == "/?";
}

bool isVersionRequest(std::string_view argument) {
  return argument == "--version" || argument == "-V";
}

// The arguments beyond the first (beyond the second after fileOption).
void warnExtraArguments(std::string_view fileOption) {
  int first = programArgument(1).view() == fileOption ? 3 : 2;
  ShortString extra;
  for (int n = first; programArgument(n).length != 0; ++n) {
    if (n > first) extra = concat(extra.view(), " ");
    extra = concat(extra.view(), programArgument(n).view());
  }
  if (extra.length == 0) return;
  writeDiagnostic({"warning: only ", first == 3 ? fileOption : "the first argument",
                   first == 3 ? " and its file are" : " is", " used; ignored: ", extra.view()});
}

}  // namespace

std::string_view packageVersion() {
  return BBS_PACKAGE_VERSION;
}

void answerInfoRequest(std::span<const std::string_view> usageLines, std::string_view fileOption) {
  ShortString first = programArgument(1);
  if (programArgument(2).length == 0) {
    if (isHelpRequest(first.view())) {
      writeLines(usageLines);
      halt(0);
    }
    if (isVersionRequest(first.view())) {
      ShortString version = concat(concat(programName(), " ").view(), packageVersion());
      writeString(standardOutput, version.view());
      writeLineEnd(standardOutput);
      writeLines(versionNotice);
      halt(0);
    }
  }
  warnExtraArguments(fileOption);
}

void noteTerminalInput(std::string_view what) {
  if (!dosIsTerminal(0)) return;
#ifdef _WIN32
  constexpr std::string_view endKey = "Ctrl-Z and Enter";
#else
  constexpr std::string_view endKey = "Ctrl-D";
#endif
  writeDiagnostic({"no ", what, " named: reading it from the terminal (end it with ", endKey,
                   "; see ", programName(), " --help)"});
}

}  // namespace rt

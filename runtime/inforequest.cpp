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

// The command line from argument `first` on, as programArgument splits it.
void warnExtraArguments(int first) {
  ShortString extra;
  for (int n = first; programArgument(n).length != 0; ++n) {
    if (n > first) extra = concat(extra.view(), " ");
    extra = concat(extra.view(), programArgument(n).view());
  }
  if (extra.length == 0) return;
  writeDiagnostic({first == 2 ? "warning: only the first argument is used; ignored: "
                              : "warning: only --check and its file are used; ignored: ",
                   extra.view()});
}

}  // namespace

std::string_view packageVersion() {
  return BBS_PACKAGE_VERSION;
}

void answerInfoRequest(std::span<const std::string_view> usageLines) {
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
  // The dry run's file is its second argument.
  warnExtraArguments(first.view() == "--check" ? 3 : 2);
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

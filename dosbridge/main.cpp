// dosbridge: runs quorvel on the host for a DOS BBS inside an emulator.
//
// A DOS program in DOSBox cannot start a host program. The batch file
// QUORVEL.BAT, which the BBS starts in place of QUORVEL.EXE, leaves a
// request in a directory that the emulator shares with the host; the
// bridge watches that directory, runs quorvel with the control file that
// the request names (only one of those it was given), and answers with a
// tiny DOS program that ends with quorvel's exit code, which the batch file
// runs to pass the code on as ERRORLEVEL. request.h describes the files.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "rt/diagnostic.h"
#include "rt/inforequest.h"
#include "spool.h"

namespace {

constexpr std::string_view usageLine =
    "usage: dosbridge [--once] [--quorvel PROGRAM] SPOOL-DIRECTORY CONTROL-FILE...\n";

constexpr std::string_view helpText =
    "\n"
    "Watches SPOOL-DIRECTORY, the host directory of the DOS BBS's \\BRIDGE,\n"
    "for the requests that QUORVEL.BAT leaves there (NODEn.REQ), runs quorvel\n"
    "with the control file a request names, in the current directory, and\n"
    "answers with NODEn.COM, a DOS program that ends with quorvel's exit code.\n"
    "Requests are served one by one, oldest first. Only the CONTROL-FILEs given\n"
    "are run (DOS names as the BBS gives them; case and \"/\" or \"\\\" do not\n"
    "matter): any other request is refused with exit code 5 and a line on\n"
    "standard error, which also tells every run. It never runs as root.\n"
    "\n"
    "  --once             serve the waiting requests, then end\n"
    "  --quorvel PROGRAM  the program to run (default: quorvel, on PATH)\n"
    "  -h, --help         shows this help and ends\n"
    "  -V, --version      shows the version and the licence and ends\n"
    "\n"
    "Exit codes: 0 stopped by SIGTERM or SIGINT (or --once done); 1 the spool\n"
    "directory cannot be read, or started as root; 2 bad usage.\n"
    "\n"
    "Report bugs to: maintainers@bbs-dos-tools.example\n";

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
  stopRequested = 1;
}

void writeText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

[[noreturn]] void usageError(std::string_view why, std::string_view what = {}) {
  rt::writeDiagnostic({why, what});
  writeText(stderr, usageLine);
  std::exit(2);
}

[[noreturn]] void answer(std::string_view text) {
  writeText(stdout, text);
  std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}

// "dosbridge 1.0.0", the copyright and the licence, as the other programs.
[[noreturn]] void answerVersion() {
  writeText(stdout, "dosbridge ");
  writeText(stdout, rt::packageVersion());
  writeText(stdout, "\n");
  for (std::string_view line : rt::versionNotice) {
    writeText(stdout, line);
    writeText(stdout, "\n");
  }
  answer({});
}

struct Arguments {
  bool once = false;
  dosbridge::Bridge bridge;
};

Arguments readArguments(int argc, char** argv) {
  Arguments arguments;
  int i = 1;
  for (; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      writeText(stdout, usageLine);
      answer(helpText);
    }
    if (argument == "--version" || argument == "-V") answerVersion();
    if (argument == "--once") {
      arguments.once = true;
    } else if (argument == "--quorvel") {
      if (++i == argc) usageError("--quorvel needs the program to run");
      arguments.bridge.quorvel = argv[i];
    } else if (argument == "--") {
      ++i;
      break;
    } else if (argument.starts_with("-") && argument.size() > 1) {
      usageError("unknown option ", argument);
    } else {
      break;
    }
  }
  if (i == argc) usageError("the spool directory is missing");
  arguments.bridge.spool = argv[i++];
  if (i == argc) usageError("no control file given: it would refuse every request");
  for (; i < argc; ++i) arguments.bridge.controlFiles.emplace_back(argv[i]);
  return arguments;
}

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  rt::setProgramName("dosbridge");
  Arguments arguments = readArguments(argc, argv);
  // It runs quorvel on files that the DOS side can change: with the BBS's
  // rights, never with root's.
  if (getuid() == 0 || geteuid() == 0) {
    rt::writeDiagnostic({"refusing to run as root; run it as the BBS's user (User= in its unit)"});
    return 1;
  }
  arguments.bridge.stop = &stopRequested;
  catchStopSignals();
  if (arguments.once) return dosbridge::serveRequests(arguments.bridge) ? 0 : 1;
  // A look ten times a second costs nothing on a directory of a few files,
  // and a caller waits at most a tenth of a second longer.
  const struct timespec pause = {0, 100'000'000};
  while (stopRequested == 0) {
    if (!dosbridge::serveRequests(arguments.bridge)) return 1;
    nanosleep(&pause, nullptr);
  }
  return 0;
}

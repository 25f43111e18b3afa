// bbsview: shows a BBS display file as the caller sees it, its "@X" colour
// codes as colours and its code page 437 bytes as their characters: on a
// terminal (ANSI colours, UTF-8), as plain text, or as a standalone HTML page.
//
// The file is named as the BBS names it: through the run-time's DOS layer,
// so that "C:\BBS\DISPLAY\DIRSALL.BBS" finds the file under DOS_DRIVE_C and
// "display/dirsall.bbs" finds DISPLAY/DIRSALL.BBS, as in quorvel.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "display.h"
#include "rt/diagnostic.h"
#include "rt/dosfile.h"
#include "rt/failurecause.h"
#include "rt/inforequest.h"
#include "rt/settings.h"
#include "screen.h"

namespace {

using bbsview::Output;

constexpr std::string_view usageLine =
    "usage: bbsview [--ansi | --plain | --html | --color=WHEN] [file]\n";

constexpr std::string_view helpText =
    "\n"
    "Shows a BBS display file (such as DISPLAY/DIRSALL.BBS) as the caller sees\n"
    "it: \"@X\" and two hexadecimal digits (background, foreground) change the\n"
    "colours, bytes are code page 437 characters, lines are 80 columns wide.\n"
    "\n"
    "Options:\n"
    "  --color=WHEN   colours for a terminal: auto (the default: when standard\n"
    "                 output is a terminal, TERM is not dumb and NO_COLOR is not\n"
    "                 set), always or never\n"
    "  --ansi         the same as --color=always\n"
    "  --plain        the same as --color=never\n"
    "  --html         a standalone HTML page, e.g. bbsview --html FILE > page.html\n"
    "  -h, --help     shows this help and ends\n"
    "  -V, --version  shows the version and the licence and ends\n"
    "\n"
    "The file is a host path or a DOS name (C:\\BBS\\DISPLAY\\DIRSALL.BBS, with\n"
    "DOS_DRIVE_C set), found without regard to case. Without a file, or with\n"
    "\"-\", the display file is read from standard input.\n"
    "\n"
    "Settings (environment variables):\n"
    "  DOS_DRIVE_X=DIR  the host directory of drive X: (any letter)\n"
    "  BBS_DOS_TOOLS_CONF=FILE  NAME=VALUE lines for DOS_DRIVE_X where the\n"
    "                   environment does not set it (default: the file\n"
    "                   /etc/bbs-dos-tools.conf; none on Windows)\n"
    "  NO_COLOR         set to any text: no colours unless asked for\n"
    "  TERM=dumb        a terminal that takes no colours: none unless asked for\n"
    "\n"
    "Exit status: 0 shown; 1 the file could not be read or the output not\n"
    "written; 2 bad usage.\n"
    "\n"
    "Report bugs to: maintainers@bbs-dos-tools.example\n";

enum class Colour : std::uint8_t { automatic, always, never };

struct Arguments {
  Output output = Output::ansi;
  Colour colour = Colour::automatic;
  const char* form = nullptr;  // the option that chose the output form
  const char* file = nullptr;  // nullptr: standard input
};

void writeText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Says which argument is wrong, then how to call the program; exit code 2.
[[noreturn]] void usageError(std::initializer_list<std::string_view> why) {
  rt::writeDiagnostic(why);
  writeText(stderr, usageLine);
  std::exit(2);
}

[[noreturn]] void answer(std::string_view first, std::string_view second = {}) {
  writeText(stdout, first);
  writeText(stdout, second);
  std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}

// "bbsview 1.0.0", the copyright and the licence.
[[noreturn]] void answerVersion() {
  writeText(stdout, "bbsview ");
  writeText(stdout, rt::packageVersion());
  writeText(stdout, "\n");
  for (std::string_view line : rt::versionNotice) {
    writeText(stdout, line);
    writeText(stdout, "\n");
  }
  answer({});
}

// The value of --color=WHEN.
Colour colourChoice(std::string_view when) {
  if (when == "auto") return Colour::automatic;
  if (when == "always") return Colour::always;
  if (when == "never") return Colour::never;
  usageError({"--color takes auto, always or never, not '", when, "'"});
}

// Records the option that chooses the output form; only one may.
void chooseForm(Arguments& arguments, const char* option) {
  if (arguments.form != nullptr) {
    usageError({"'", option, "' and '", arguments.form, "' both choose the output"});
  }
  arguments.form = option;
}

Arguments parseArguments(int argc, char** argv) {
  Arguments arguments;
  constexpr std::string_view colourPrefix = "--color=";
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") answer(usageLine, helpText);
    if (argument == "--version" || argument == "-V") answerVersion();
    if (argument == "--ansi" || argument == "--plain") {
      chooseForm(arguments, argv[i]);
      arguments.colour = argument == "--ansi" ? Colour::always : Colour::never;
    } else if (argument == "--html") {
      chooseForm(arguments, argv[i]);
      arguments.output = Output::html;
    } else if (argument.starts_with(colourPrefix)) {
      chooseForm(arguments, argv[i]);
      arguments.colour = colourChoice(argument.substr(colourPrefix.size()));
    } else if (argument.size() > 1 && argument[0] == '-') {
      usageError({"unknown option '", argument, "'"});
    } else if (arguments.file != nullptr) {
      usageError({"one file at most: '", arguments.file, "' and '", argument, "'"});
    } else if (argument != "-") {
      arguments.file = argv[i];
    }
  }
  return arguments;
}

// The runtime's own probe, so that bbsview and the programs' console agree
// on what a terminal is.
bool outputIsTerminal() {
  return rt::dosIsTerminal(1);
}

bool environmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// Terminal text gets colours when asked for, or by default when it goes to
// a terminal that takes them (TERM is not dumb) and NO_COLOR (set to any
// text) does not ask for none.
Output outputOf(const Arguments& arguments) {
  if (arguments.output == Output::html) return Output::html;
  bool colours = arguments.colour == Colour::always;
  if (arguments.colour == Colour::automatic) {
    const char* term = std::getenv("TERM");
    bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    colours = outputIsTerminal() && !dumb && !environmentSet("NO_COLOR");
  }
  return colours ? Output::ansi : Output::plain;
}

// "bbsview: cannot open C:\X.BBS (/srv/bbs/X.BBS): file not found", exit 1:
// the name as given, the host path it resolved to where that differs, and
// the cause in the programs' own words (for a drive without a mapping, the
// variable to set). The layer looks a name up as DOS cuts it, at 79
// characters: a longer one gets the error's meaning alone.
[[noreturn]] void fileFailure(std::string_view what, const char* name, std::uint16_t code) {
  char hostPath[4096];  // as long as any host path the layer makes
  bool shown =
      rt::dosHostPath(name, hostPath, sizeof hostPath) == 0 && std::strcmp(hostPath, name) != 0;
  char cause[512];
  constexpr std::size_t dosNameMax = 79;
  std::size_t length =
      rt::describeCause(code, std::strlen(name) <= dosNameMax ? name : "", cause, sizeof cause);
  rt::writeDiagnostic({what,
                       " ",
                       name,
                       shown ? " (" : "",
                       shown ? hostPath : "",
                       shown ? ")" : "",
                       ": ",
                       {cause, length}});
  std::exit(1);
}

// The page title: the file's own name, without its directories.
std::string_view titleOf(const char* file) {
  if (file == nullptr) return "standard input";
  std::string_view name = file;
  std::size_t slash = name.find_last_of("/\\:");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

unsigned char block[64 * 1024];

}  // namespace

int main(int argc, char** argv) {
  rt::setProgramName("bbsview");
  // The host as the DOS layer needs it (on Windows: OEM names, binary
  // streams). A viewer piped into a pager that quits ends quietly, as other
  // filters do, rather than with a write failure.
  rt::dosStartHost();
  rt::loadSettings();  // its warnings before any output
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_DFL);
#endif
  Arguments arguments = parseArguments(argc, argv);
  const char* name = arguments.file != nullptr ? arguments.file : "standard input";
  rt::HostFile input = rt::dosStandardStream(0);
  if (arguments.file != nullptr) {
    std::uint16_t code = rt::dosOpen(arguments.file, rt::OpenMode::readOnly, input);
    if (code != 0) fileFailure("cannot open", name, code);
  }

  bbsview::Screen screen;
  bbsview::DisplayReader reader;
  bbsview::openScreen(screen, outputOf(arguments), stdout, titleOf(arguments.file));
  for (;;) {
    std::uint32_t got = 0;
    std::uint16_t code = rt::dosRead(input, block, sizeof block, got);
    if (code != 0) fileFailure("cannot read", name, code);
    if (got == 0) break;
    for (std::uint32_t i = 0; i < got; ++i) bbsview::readByte(reader, screen, block[i]);
  }
  bbsview::finishReading(reader, screen);
  bbsview::closeScreen(screen);
  (void)rt::dosClose(input);  // only read: a failed close loses nothing

  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    rt::writeDiagnostic({"cannot write the output: ", std::strerror(errno)});
    return 1;
  }
  return 0;
}

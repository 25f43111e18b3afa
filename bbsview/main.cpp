// bbsview: shows a BBS display file as the caller sees it, its "@X" colour
// codes as colours and its code page 437 bytes as their characters: on a
// terminal (ANSI colours, UTF-8), as plain text, or as a standalone HTML page.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "display.h"
#include "screen.h"

namespace {

using bbsview::Output;

constexpr std::string_view usageLine = "usage: bbsview [--ansi | --plain | --html] [file]\n";

constexpr std::string_view helpText =
    "\n"
    "Shows a BBS display file (such as DISPLAY/DIRSALL.BBS) as the caller sees\n"
    "it: \"@X\" and two hexadecimal digits (background, foreground) change the\n"
    "colours, bytes are code page 437 characters, lines are 80 columns wide.\n"
    "\n"
    "  --ansi   colours for a terminal (the default)\n"
    "  --plain  the text without colours (the default when NO_COLOR is set)\n"
    "  --html   a standalone HTML page, e.g. bbsview --html FILE > page.html\n"
    "\n"
    "Without a file, or with \"-\", the display file is read from standard\n"
    "input. Exit codes: 0 shown; 1 the file could not be read or the output\n"
    "not written; 2 bad usage.\n";

struct Arguments {
  Output output = Output::ansi;
  bool outputChosen = false;
  const char* file = nullptr;  // nullptr: standard input
};

void writeText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

[[noreturn]] void usageError() {
  writeText(stderr, usageLine);
  std::exit(2);
}

[[noreturn]] void failure(const char* what, const char* name, int error) {
  std::fprintf(stderr, "bbsview: %s %s: %s\n", what, name, std::strerror(error));
  std::exit(1);
}

[[noreturn]] void answer(std::string_view first, std::string_view second = {}) {
  writeText(stdout, first);
  writeText(stdout, second);
  std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}

Arguments parseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help") answer(usageLine, helpText);
    if (argument == "--version") answer("bbsview 1.0\n");
    if (argument == "--ansi" || argument == "--plain" || argument == "--html") {
      if (arguments.outputChosen) usageError();
      arguments.output = argument == "--ansi"    ? Output::ansi
                         : argument == "--plain" ? Output::plain
                                                 : Output::html;
      arguments.outputChosen = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      usageError();
    } else if (arguments.file != nullptr) {
      usageError();
    } else if (argument != "-") {
      arguments.file = argv[i];
    }
  }
  // NO_COLOR, when set to any text, asks for no colours unless chosen.
  const char* noColour = std::getenv("NO_COLOR");
  if (!arguments.outputChosen && noColour != nullptr && noColour[0] != '\0') {
    arguments.output = Output::plain;
  }
  return arguments;
}

// The page title: the file's own name, without its directories.
std::string_view titleOf(const char* file) {
  if (file == nullptr) return "standard input";
  std::string_view name = file;
  std::size_t slash = name.find_last_of('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

unsigned char block[64 * 1024];

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments = parseArguments(argc, argv);
  const char* name = arguments.file != nullptr ? arguments.file : "standard input";
  std::FILE* input = arguments.file != nullptr ? std::fopen(arguments.file, "rb") : stdin;
  if (input == nullptr) failure("cannot open", name, errno);

  bbsview::Screen screen;
  bbsview::DisplayReader reader;
  bbsview::openScreen(screen, arguments.output, stdout, titleOf(arguments.file));
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, input)) > 0) {
    for (std::size_t i = 0; i < got; ++i) bbsview::readByte(reader, screen, block[i]);
  }
  if (std::ferror(input)) failure("cannot read", name, errno);
  bbsview::finishReading(reader, screen);
  bbsview::closeScreen(screen);

  if (input != stdin) std::fclose(input);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) failure("cannot write", "the output", errno);
  return 0;
}

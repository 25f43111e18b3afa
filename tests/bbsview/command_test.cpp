// The command line: output forms and colours, NO_COLOR, standard input,
// DOS names, help and errors.
#include <string>

#include "terminal.h"
#include "viewer.h"

namespace bbsviewtest {
namespace {

using bbstest::runProgram;

const std::string coloured = sgr(93, 40) + "a" + reset + "\n";

// Colours go to a pipe only when asked for; NO_COLOR only changes the
// default, never an explicit choice.
TEST(Command, ColoursOnAPipeOnlyWhenAsked) {
  struct Case {
    std::vector<std::string> options;
    const char* noColour;  // nullptr: unset
    std::string output;
  } cases[] = {
      {{}, nullptr, "a\n"},
      {{"--color=auto"}, nullptr, "a\n"},
      {{"--color=always"}, nullptr, coloured},
      {{"--ansi"}, nullptr, coloured},
      {{"--color=always"}, "1", coloured},
      {{"--ansi"}, "1", coloured},
      {{}, "1", "a\n"},
      {{"--color=never"}, nullptr, "a\n"},
      {{"--plain"}, nullptr, "a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.options.empty() ? "(none)" : c.options[0]) +
                 " NO_COLOR=" + (c.noColour != nullptr ? c.noColour : "(unset)"));
    std::vector<std::string> environment;
    if (c.noColour != nullptr) environment.push_back(std::string("NO_COLOR=") + c.noColour);
    EXPECT_BYTES(c.output, view("@X0Ea", c.options, environment).output);
  }
  EXPECT_NE(view("@X0Ea", {"--html"}, {"NO_COLOR=1"}).output.find("<span class=\"f14 b0\">a"),
            std::string::npos);
}

#ifndef _WIN32
// bbsview with a pseudo-terminal as its standard output (the bytes as
// written: no LF turned into CR LF), on a file holding the bytes, with TERM
// set to term.
std::string viewOnTerminal(std::string_view bytes, const std::vector<std::string>& options,
                           const char* noColour, const char* term = "xterm") {
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "DIRSALL.BBS", bytes);
  std::vector<std::string> arguments = options;
  arguments.push_back((dir / "DIRSALL.BBS").string());
  terminal::PtyOptions pty;
  pty.translateLineEnds = false;
  pty.environment = {std::string("TERM=") + term};
  if (noColour != nullptr) pty.environment.push_back(std::string("NO_COLOR=") + noColour);
  terminal::PtyResult result = terminal::runOnPty(BBSVIEW_EXE, arguments, pty);
  EXPECT_EQ(result.exitCode, 0);
  return result.output;
}
#endif

// By default a terminal gets colours, unless NO_COLOR, TERM=dumb or
// --color=never asks for none.
TEST(Command, ColoursOnATerminalByDefault) {
#ifdef _WIN32
  GTEST_SKIP() << "a pseudo-terminal is POSIX";
#else
  EXPECT_BYTES(coloured, viewOnTerminal("@X0Ea", {}, nullptr));
  EXPECT_BYTES(coloured, viewOnTerminal("@X0Ea", {"--color=auto"}, ""));
  EXPECT_BYTES("a\n", viewOnTerminal("@X0Ea", {}, "1"));
  EXPECT_BYTES("a\n", viewOnTerminal("@X0Ea", {"--color=never"}, nullptr));
  EXPECT_BYTES("a\n", viewOnTerminal("@X0Ea", {"--plain"}, nullptr));
  EXPECT_BYTES(coloured, viewOnTerminal("@X0Ea", {"--color=always"}, "1"));
  EXPECT_BYTES("a\n", viewOnTerminal("@X0Ea", {}, nullptr, "dumb"));
  EXPECT_BYTES(coloured, viewOnTerminal("@X0Ea", {"--color=always"}, nullptr, "dumb"));
  EXPECT_BYTES(coloured, viewOnTerminal("@X0Ea", {}, nullptr, "dumber"));
#endif
}

TEST(Command, StandardInput) {
  bbstest::RunOptions input{.standardInput = "@X0Fa\r\n\xCD", .removeEnvironment = {"NO_COLOR"}};
  std::string expected =
      sgr(97, 40) + "a" + reset + "\n" + sgr(97, 40) + "\xE2\x95\x90" + reset + "\n";
  EXPECT_BYTES(expected, runProgram(BBSVIEW_EXE, {"--color=always"}, input).output);
  EXPECT_BYTES(expected, runProgram(BBSVIEW_EXE, {"--color=always", "-"}, input).output);
  EXPECT_BYTES("a\n\xE2\x95\x90\n", runProgram(BBSVIEW_EXE, {}, input).output);
  EXPECT_NE(runProgram(BBSVIEW_EXE, {"--html"}, input).output.find("<title>standard input</title>"),
            std::string::npos);
}

// File names go through the DOS layer, as in quorvel: drive letters mapped
// by DOS_DRIVE_X, "\" or "/", any case.
TEST(Command, DosNames) {
  bbstest::TempDir dir;
  bbstest::fs::create_directories(dir / "BBS" / "DISPLAY");
  bbstest::writeFile(dir / "BBS" / "DISPLAY" / "DIRSALL.BBS", "@X0Ea");
  // A host path longer than DOS's 79 characters is not cut.
  std::string longDirectory(90, 'D');
  bbstest::fs::create_directories(dir / longDirectory);
  bbstest::writeFile(dir / longDirectory / "A.BBS", "@X0Ea");
  bbstest::RunOptions drive{.extraEnvironment = {"DOS_DRIVE_C=" + dir.path.string()}};
  bbstest::RunOptions inBbs{.workingDirectory = dir / "BBS"};
  struct Case {
    std::string name;
    const bbstest::RunOptions& options;
  } cases[] = {
      {"C:\\BBS\\DISPLAY\\DIRSALL.BBS", drive},
      {"c:/bbs/display/dirsall.bbs", drive},
      {"display\\dirsall.bbs", inBbs},
      {"Display/DirsAll.Bbs", inBbs},
      {(dir / "bbs" / "display" / "dirsall.bbs").string(), inBbs},
      {(dir / longDirectory / "a.bbs").string(), inBbs},
  };
  for (const Case& c : cases) {
    bbstest::RunResult result = runProgram(BBSVIEW_EXE, {"--plain", c.name}, c.options);
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.errors;
    SCOPED_TRACE(c.name);
    EXPECT_BYTES("a\n", result.output);
    EXPECT_EQ(result.errors, "") << c.name;
  }
  bbstest::RunResult title =
      runProgram(BBSVIEW_EXE, {"--html", "C:\\BBS\\DISPLAY\\DIRSALL.BBS"}, drive);
  EXPECT_NE(title.output.find("<title>DIRSALL.BBS</title>"), std::string::npos);
}

// The first line of the manual page's synopsis, without its font changes.
std::string manualSynopsis() {
  std::string page =
      bbstest::readFile(bbstest::fs::path(PROJECT_SOURCE_DIR) / "docs" / "man" / "bbsview.1");
  std::size_t at = page.find(".SH SYNOPSIS\n");
  if (at == std::string::npos) return "<no synopsis>";
  at += 13;
  std::string roff = page.substr(at, page.find('\n', at) - at);
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff.compare(i, 2, "\\f") == 0) {
      i += 2;  // \fB, \fI, \fR
    } else if (roff.compare(i, 2, "\\-") == 0) {
      text += '-';
      i += 1;
    } else {
      text += roff[i];
    }
  }
  return text;
}

// The usage line is the manual's synopsis, word for word.
TEST(Command, HelpAndVersion) {
  bbstest::RunResult help = runProgram(BBSVIEW_EXE, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(manualSynopsis(), "bbsview [--ansi | --plain | --html | --color=WHEN] [file]");
  EXPECT_EQ(help.output.substr(0, help.output.find('\n') + 1), "usage: " + manualSynopsis() + "\n");
  bbstest::expectHelpParts(help.output, "bbsview");
  for (const char* setting : {"NO_COLOR", "TERM=dumb"}) {
    EXPECT_NE(help.output.find(setting), std::string::npos) << setting;
  }
  // The short forms, as quorvel and pellucid have them.
  bbstest::RunResult shortHelp = runProgram(BBSVIEW_EXE, {"-h"});
  EXPECT_EQ(shortHelp.exitCode, 0);
  EXPECT_EQ(shortHelp.output, help.output);
  for (const char* request : {"--version", "-V"}) {
    SCOPED_TRACE(request);
    bbstest::RunResult version = runProgram(BBSVIEW_EXE, {request});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, bbstest::versionAnswer("bbsview", "\n"));
  }
}

// A usage error names the argument it rejects, then shows the usage line;
// a file that cannot be read is named with its host path and the cause.
TEST(Command, Failures) {
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "A.BBS", "a");
  std::string file = (dir / "A.BBS").string();
  std::string usage = "usage: bbsview [--ansi | --plain | --html | --color=WHEN] [file]\n";
  std::string missing = (dir / "MISSING.BBS").string();
  // Longer than a DOS name: found all the same, and named whole.
  std::string longMissing = (dir / (std::string(80, 'L') + ".BBS")).string();
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int exitCode;
    std::string errors;
  } cases[] = {
      {{file, "B.BBS"}, {}, 2, "bbsview: one file at most: '" + file + "' and 'B.BBS'\n" + usage},
      {{"--html", "--plain", file},
       {},
       2,
       "bbsview: '--plain' and '--html' both choose the output\n" + usage},
      {{"--ansi", "--color=never", file},
       {},
       2,
       "bbsview: '--color=never' and '--ansi' both choose the output\n" + usage},
      {{"--colour", file}, {}, 2, "bbsview: unknown option '--colour'\n" + usage},
      {{"-x", file}, {}, 2, "bbsview: unknown option '-x'\n" + usage},
      {{"--color=sometimes", file},
       {},
       2,
       "bbsview: --color takes auto, always or never, not 'sometimes'\n" + usage},
      {{"--color", file}, {}, 2, "bbsview: unknown option '--color'\n" + usage},
      {{missing}, {}, 1, "bbsview: cannot open " + missing + ": file not found\n"},
      {{"C:\\MISSING.BBS"},
       {"DOS_DRIVE_C=" + dir.path.string()},
       1,
       "bbsview: cannot open C:\\MISSING.BBS (" + missing + "): file not found\n"},
      {{"C:\\NO\\A.BBS"},
       {"DOS_DRIVE_C=" + dir.path.string()},
       1,
       "bbsview: cannot open C:\\NO\\A.BBS: path not found: no directory " + (dir / "NO").string() +
           "\n"},
      {{longMissing}, {}, 1, "bbsview: cannot open " + longMissing + ": file not found\n"},
      {{dir.path.string()},
       {},
       1,
       "bbsview: cannot open " + dir.path.string() + ": access denied: it is a directory\n"},
#ifndef _WIN32
      {{"Q:\\A.BBS"},
       {},
       1,
       "bbsview: cannot open Q:\\A.BBS: drive Q: is not mapped; set DOS_DRIVE_Q to its host "
       "directory\n"},
#endif
  };
  for (const Case& c : cases) {
    bbstest::RunOptions options{.extraEnvironment = c.environment,
                                .removeEnvironment = {"DOS_DRIVE_Q"}};
    bbstest::RunResult result = runProgram(BBSVIEW_EXE, c.arguments, options);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[0];
    EXPECT_EQ(result.output, "") << c.arguments[0];
    EXPECT_EQ(result.errors, c.errors);
  }
}

}  // namespace
}  // namespace bbsviewtest

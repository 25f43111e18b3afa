/*
 * Puts out what the program says about itself: a two-row coloured banner on the console, and the
 * usage lines that rt shows on request. The two parts share no data, but their order matters:
 * answerInfoRequest belongs before writeBanner, which clears the screen and would put the banner
 * ahead of a help text.
 */
#include "banner.h"

#include <string_view>

#include "rt/console.h"
#include "rt/diagnostic.h"
#include "rt/failure.h"
#include "rt/inforequest.h"
#include "rt/textfile.h"

namespace quorvel {

namespace {

// Numbers of the 16-colour DOS text palette, where the bright colours are the dark ones plus 8: 13
// is magenta (5) made bright, 15 is light grey (7) made bright.
constexpr int lightMagenta = 13;
constexpr int white = 15;

// File names are spelt out here and again as constants in areaflags.h, so a renamed file needs
// both changed. The doubled backslashes print as one.
constexpr std::string_view usageLines[] = {
    "usage: quorvel [control-file]",
    "       quorvel --check [control-file]",
    "       quorvel --help | --version",
    "",
    "Builds DISPLAY\\DIRSALL.BBS, the colour list of the file areas that the",
    "caller on line may see, with their file counts and sizes in megabytes.",
    "",
    "control-file  four lines: the directory of VARNIK.SYS and SYSDAT2.DAT",
    "              (ending in a backslash, or empty for the current one), two",
    "              lines that are not used, and the text that starts the",
    "              display file. Without it the lines come from standard input.",
    "",
    "Options (--check only as the first argument, the others only alone):",
    "  --check        a dry run: reads everything a run reads, in its order, and",
    "                 writes nothing; one line per file, value and area, problems",
    "                 marked \"!\"; the exit code is the one a run would end with",
    "  -h, --help     shows this help and ends (also -? and /?)",
    "  -V, --version  shows the version and the licence and ends",
    "",
    "Files: SYSDAT2.DAT gives the BBS home directory; under it quorvel reads",
    "MWORK\\MCONF.DAT, MWORK\\FAREA.DAT, MWORK\\USERS.SUP and the areas' file",
    "lists, and writes DISPLAY\\DIRSALL.BBS. DOS names are matched in any case.",
    "",
    "Settings (environment variables):",
    "  DOS_DRIVE_X=DIR      the host directory of drive X: (any letter); a name",
    "                       without a drive is taken from the current directory",
    "  DOS_NAME_CASE=WORD   how new names are spelt: asis (the default), lower",
    "                       or upper",
    "  DOS_LINE_ENDS=WORD   dos (the default: CR ends a line) or any (a lone LF",
    "                       ends one too, for files written on the host)",
    "  BBS_DOS_TOOLS_CONF=FILE  NAME=VALUE lines for the DOS_* settings that the",
    "                       environment does not set (default: the file",
    "                       /etc/bbs-dos-tools.conf; none on Windows)",
    "  NO_COLOR, TERM=dumb  the banner without colours or cursor moves",
    "",
    "Exit status: 0 done; 9 VARNIK.SYS was not found; 255 interrupted; any",
    "other code is the number in the run-time error report, whose cause in",
    "words goes to standard error.",
    "",
    "Report bugs to: maintainers@bbs-dos-tools.example",
};

}  // namespace

// The rows given to gotoXY are absolute and fit only because the screen is cleared first and each
// row ends with one line end.
void writeBanner() {
  rt::clearScreen();
  rt::setTextColor(lightMagenta);
  rt::writeString(rt::standardOutput, "QUORVEL v1.0 b1");
  // Column 30 of row 1, past the 15 characters of the title. The text that follows starts with 10
  // blanks, so its 7 visible characters fill columns 40 to 46. The blanks also keep the two texts
  // apart where cursor moves are left out.
  rt::gotoXY(30, 1);
  rt::setTextColor(white);
  rt::writeString(rt::standardOutput, "          3/15/95");
  rt::writeLineEnd(rt::standardOutput);
  rt::setTextColor(lightMagenta);
  rt::writeString(rt::standardOutput, "Vellacourt Software");
  // Same column, one row down: 3 blanks and 14 characters end at column 46 as well, which lines up
  // the right edges.
  rt::gotoXY(30, 2);
  rt::setTextColor(white);
  rt::writeString(rt::standardOutput, "   (555) 017-2290");
  rt::writeLineEnd(rt::standardOutput);
  // A second line end leaves a blank row below the banner; white is still the text colour on
  // return.
  rt::writeLineEnd(rt::standardOutput);
}

void answerInfoRequest() {
  rt::setProgramName("quorvel");
  rt::answerInfoRequest(usageLines, "--check");
}

}  // namespace quorvel

/*
 * Holds the program's help text and hands it to rt, which answers a request for help or version.
 * Control comes back from answerInfoRequest only when the arguments ask for neither, so whatever
 * follows the call belongs to a real run or a check.
 */
#include "usage.h"

#include <string_view>

#include "rt/diagnostic.h"
#include "rt/failure.h"
#include "rt/inforequest.h"
#include "rt/textfile.h"

namespace pellucid {

namespace {

// One entry for each line of output, without a line end in it; an empty entry is a blank line
// between sections, and no entry reaches 80 characters. The names are typed out here:
// PELLUCID_OWN_ADDRESS is also ownAddressSetting in ownaddress.h, and a change has to be made in
// both, or the help names a setting that findOwnAddress does not look up.
constexpr std::string_view usageLines[] = {
    "usage: pellucid [config-file]",
    "       pellucid --check [config-file]",
    "       pellucid --help | --version",
    "",
    "Announces a received fax: writes one FidoNet stored netmail message",
    "(N.MSG, the lowest free number from 1 up) into the netmail directory,",
    "with the subject \"FAX RECEIVED\" and the fax log's first two lines and",
    "its last line as text. It writes nothing else to the screen.",
    "",
    "config-file  the fax log's path; the netmail directory; the recipient's",
    "             name (at most 35 characters kept); then zone:net/node and",
    "             the message attribute, on that line or the next. Without",
    "             it the lines come from standard input, as does the log",
    "             when its path is empty.",
    "",
    "Options (--check only as the first argument, the others only alone):",
    "  --check        a dry run: reads the configuration, the log and the netmail",
    "                 directory as a run does and writes nothing; one line per",
    "                 item, problems marked \"!\"; the exit code is the one a run",
    "                 would end with",
    "  -h, --help     shows this help and ends (also -? and /?)",
    "  -V, --version  shows the version and the licence and ends",
    "",
    "Files: DOS names are matched in any case; new message names are spelt as",
    "DOS_NAME_CASE says.",
    "",
    "Settings (environment variables):",
    "  DOS_DRIVE_X=DIR     the host directory of drive X: (any letter); a name",
    "                      without a drive is taken from the current directory",
    "  DOS_NAME_CASE=WORD  how new message names are spelt: asis (N.MSG, the",
    "                      default), lower or upper; CrashMail on Linux needs",
    "                      lower",
    "  DOS_LINE_ENDS=WORD  dos (the default: CR ends a line) or any (a lone LF",
    "                      ends one too, for files written on the host)",
    "  PELLUCID_OWN_ADDRESS=zone:net/node  the address the notice is sent from",
    "                      (the build's net and node when unset)",
    "  BBS_DOS_TOOLS_CONF=FILE  NAME=VALUE lines for the settings above that the",
    "                       environment does not set (default: the file",
    "                       /etc/bbs-dos-tools.conf; none on Windows)",
    "",
    "Exit status: 0 done; 255 interrupted; any other code is the number in",
    "the run-time error report (106: bad address or attribute; 215: every",
    "message number from 1 to 32767 is taken), whose cause in words goes to",
    "standard error.",
    "",
    "Report bugs to: maintainers@bbs-dos-tools.example",
};

}  // namespace

// Belongs ahead of any step that writes, since the call may end the run.
void answerInfoRequest() {
  // Set first, because the next call does not return once it has shown a text.
  rt::setProgramName("pellucid");
  // By the usage text --check may have a config file behind it, while help and version count only
  // alone. Its spelling here has to match the one in the table.
  rt::answerInfoRequest(usageLines, "--check");
}

}  // namespace pellucid

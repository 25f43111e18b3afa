#include "usage.h"

#include <string_view>

#include "rt/diagnostic.h"
#include "rt/failure.h"
#include "rt/inforequest.h"
#include "rt/textfile.h"

namespace pellucid {

namespace {

constexpr std::string_view usageLines[] = {
    "usage: pellucid [config-file]",
    "       pellucid --check [config-file]",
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
    "--check      a dry run: reads the configuration, the log and the netmail",
    "             directory as a run does and writes nothing; one line per",
    "             item, problems marked \"!\"; the exit code is the one a run",
    "             would end with.",
    "",
    "Files: DOS names are matched in any case; a drive letter X: is the host",
    "directory in DOS_DRIVE_X, a name without one is taken from the current",
    "directory. New message names are spelt as DOS_NAME_CASE says: asis",
    "(N.MSG, the default), lower or upper; CrashMail on Linux needs lower.",
    "",
    "PELLUCID_OWN_ADDRESS=zone:net/node is the address the notice is sent",
    "from (the build's net and node when unset).",
    "",
    "Exit codes: 0 done; 255 interrupted; any other code is the number in",
    "the run-time error report (106: bad address or attribute; 215: every",
    "message number from 1 to 32767 is taken).",
};

}  // namespace

void answerInfoRequest() {
  rt::setProgramName("pellucid");
  rt::answerInfoRequest(usageLines, "pellucid 1.0");
}

}  // namespace pellucid

// pellucid: announces a received fax. It reads its configuration, opens the
// fax log, takes the lowest free message number in the netmail directory and
// writes there one FidoNet stored message to the configured recipient, with
// the log's first two lines and its last line as text, under a temporary
// name that takes the number once the message is whole. Nothing is shown on
// the screen but the run-time error report.
#include "check.h"
#include "faxnotice.h"
#include "messagenumber.h"
#include "noticeconfig.h"
#include "ownaddress.h"
#include "pellucid_modules.h"
#include "rt/inforequest.h"
#include "rt/program.h"
#include "rt/textfile.h"
#include "usage.h"

namespace pellucid {

// Defined here, so that a missing log has the same report location in a
// run and in a check.
void openFaxLog(const rt::ShortString& logPath, rt::TextFile& log) {
  rt::assign(log, logPath.view());
  if (log.name[0] == '\0') rt::noteTerminalInput("fax log");
  rt::openRead(log);
}

}  // namespace pellucid

int main(int argc, char** argv) {
  using namespace pellucid;
  rt::startRuntime(argc, argv, modules);
  answerInfoRequest();
  if (rt::programArgument(1).view() == "--check") runCheck(rt::programArgument(2).view());

  NoticeConfig config = readNoticeConfig(rt::programArgument(1).view());
  warnIfNotLocal(config);
  OwnAddress own = ownAddress();
  // The log is opened before any message file is touched: a missing log
  // leaves the netmail directory as it was.
  rt::TextFile log;
  openFaxLog(config.logPath, log);

  MessageNumbers numbers;
  std::int16_t messageNumber = findFreeMessageNumber(config.netmailDir, numbers);
  // Written under a temporary name, flushed to disk, and only then numbered:
  // a mail processor never finds a message that is still being written.
  MessageFile message;
  createMessageFile(config.netmailDir, messageNumber, numbers, message);
  writeMessageHeader(config, own, message);
  appendNoticeLines(config, own, log, message);
  publishMessageFile(message);

  closeFaxLog(log);
  rt::halt(0);
}

namespace pellucid {

// Defined here too, as openFaxLog is.
void closeFaxLog(rt::TextFile& log) {
  rt::close(log);
}

}  // namespace pellucid

// pellucid: announces a received fax. It reads its configuration, opens the
// fax log, takes the lowest free message number in the netmail directory and
// writes there one FidoNet stored message to the configured recipient, with
// the log's first two lines and its last line as text. Nothing is shown on
// the screen but the run-time error report.
#include "faxnotice.h"
#include "messagenumber.h"
#include "noticeconfig.h"
#include "rt/failure.h"
#include "rt/recordfile.h"
#include "rt/textfile.h"
#include "usage.h"

int main(int argc, char** argv) {
  using namespace pellucid;
  rt::startRuntime(argc, argv);
  answerInfoRequest();

  NoticeConfig config = readNoticeConfig(rt::programArgument(1).view());
  // The log is opened before any message file is touched: a missing log
  // leaves the netmail directory as it was.
  rt::TextFile log;
  rt::assign(log, config.logPath.view());
  rt::openRead(log);

  MessageNumbers numbers;
  std::int16_t messageNumber = findFreeMessageNumber(config.netmailDir, numbers);
  rt::RecordFile message;
  messageNumber = createMessageFile(config.netmailDir, messageNumber, numbers, message);
  writeFaxNotice(config, log, message);

  rt::close(log);
  rt::halt(0);
}

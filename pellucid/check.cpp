// pellucid --check: the configuration, the fax log and the netmail
// directory read as a real run reads them. The message is never created:
// its number is searched as the run searches it, and its three text lines
// are read from the log in the run's way.
#include "check.h"

#include <bit>
#include <cstdint>
#include <string_view>

#include "faxnotice.h"
#include "messageheader.h"
#include "messagenumber.h"
#include "noticeconfig.h"
#include "rt/dryrun.h"
#include "rt/failure.h"
#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace pellucid {

namespace {

using Check = rt::CheckRun;
using rt::emit;

// The FTS-0001 attribute bits, from bit 0 up.
constexpr std::string_view attributeNames[16] = {
    "private",
    "crash",
    "received",
    "sent",
    "file attached",
    "in transit",
    "orphan",
    "kill when sent",
    "local",
    "hold for pick-up",
    "unused (1024)",
    "file request",
    "return receipt request",
    "is a return receipt",
    "audit request",
    "file update request",
};
constexpr std::uint16_t localBit = 256;

void configLines(Check& c, const NoticeConfig& config) {
  rt::put(c.line, "fax log (line 1): ");
  rt::putQuoted(c.line, config.logPath.view());
  if (config.logPath.length == 0) rt::put(c.line, " (standard input)");
  emit(c);
  rt::put(c.line, "netmail directory (line 2): ");
  rt::putQuoted(c.line, config.netmailDir.view());
  emit(c);

  std::size_t length = 0;
  while (length < recipientSize && config.recipient[length] != '\0') ++length;
  rt::put(c.line, "recipient (line 3), as stored: ");
  rt::putQuoted(c.line, {config.recipient, length});
  rt::put(c.line, ", a zero byte and ");
  rt::putNumber(c.line, static_cast<std::int64_t>(recipientSize - length - 1));
  rt::put(c.line, " blanks");
  if (length == recipientSize - 1) rt::put(c.line, " (at most 35 characters are kept)");
  emit(c);

  rt::put(c.line, "address: zone ");
  rt::putNumber(c.line, config.zone);
  rt::put(c.line, ", net ");
  rt::putNumber(c.line, config.destNet);
  rt::put(c.line, ", node ");
  rt::putNumber(c.line, config.destNode);
  rt::put(c.line, " (the message stores net and node; it has no field for the zone)");
  emit(c);

  rt::put(c.line, "attribute: ");
  rt::putNumber(c.line, config.attribute);
  int flags = 0;
  for (int bit = 0; bit < 16; ++bit) {
    if ((config.attribute >> bit & 1) == 0) continue;
    rt::put(c.line, flags++ == 0 ? " = " : ", ");
    rt::put(c.line, attributeNames[bit]);
  }
  if (flags == 0) rt::put(c.line, " (no flags)");
  bool local = (config.attribute & localBit) != 0;
  if (!local) {
    rt::put(c.line, "; no local (256) bit: mail processors will not send the notice");
  }
  emit(c, !local);
}

// The netmail directory as the search reads it, the number and name the
// message would get, and whether that name could be created.
bool checkMessage(Check& c, const NoticeConfig& config) {
  rt::ShortString prefix = rt::concat(config.netmailDir.view(), "\\");
  rt::FileFacts directory = rt::inspectFile(prefix.view());
  MessageNumbers numbers;
  std::int16_t number = 0;
  rt::StepStop stop;
  if (!rt::runStep([&] { number = findFreeMessageNumber(config.netmailDir, numbers); }, stop)) {
    rt::stopLine(c, "netmail directory", prefix.view(), directory, stop);
    return false;
  }
  int taken = 0;
  for (std::uint64_t word : numbers.taken) taken += std::popcount(word);
  rt::put(c.line, "netmail directory: ");
  rt::putNames(c.line, prefix.view(), directory);
  rt::put(c.line, ": ");
  rt::putNumber(c.line, taken);
  rt::put(c.line, taken == 1 ? " message (N.MSG)" : " messages (N.MSG)");
  emit(c);

  rt::ShortString name = messageFileName(config.netmailDir, number);
  rt::put(c.line, "message ");
  rt::putNumber(c.line, number);
  rt::put(c.line, ": ");
  if (name.length > 79) {
    rt::putQuoted(c.line, name.view());
    rt::put(c.line, ": the name is longer than 79 characters and would be cut; a real run ");
    rt::put(c.line, c.stopped ? "would end here with error 201" : "ends here with error 201");
    emit(c, true);
    rt::noteStop(c, rt::err::rangeError);
    return false;
  }
  // What the run's create would say: a directory that takes no new entry
  // stops it.
  char dosName[80];  // the name has at most 79 characters here
  for (std::size_t i = 0; i < name.length; ++i) dosName[i] = name.chars[i];
  dosName[name.length] = '\0';
  rt::FileFacts facts = rt::inspectFile(name.view());
  rt::putNames(c.line, name.view(), facts);
  if (std::uint16_t code = rt::dosCheckStage(dosName, rt::StageMode::exclusive); code != 0) {
    rt::put(c.line, ": cannot be created: ");
    rt::putCause(c, code, name.view());
    rt::put(c.line, c.stopped ? "; a real run would end here with error "
                              : "; a real run ends here with error ");
    rt::putNumber(c.line, code);
    emit(c, true);
    rt::noteStop(c, code);
    return false;
  }
  rt::put(c.line, ": would be created");
  emit(c);
  return true;
}

void textLine(Check& c, std::string_view what, const rt::ShortString& text) {
  rt::put(c.line, what);
  rt::putQuoted(c.line, text.view());
  emit(c);
}

}  // namespace

void runCheck(std::string_view configFileName) {
  Check c;
  rt::startDryRun(c, "pellucid");

  rt::FileFacts configFacts = rt::describeInput(c, "configuration file", configFileName);
  NoticeConfig config{};
  rt::StepStop stop;
  if (!rt::runStep([&] { config = readNoticeConfig(configFileName); }, stop)) {
    rt::stopLine(c, "configuration file", configFileName, configFacts, stop);
    rt::notRead(c, "everything else", "the configuration names the log and the netmail directory");
    rt::finishCheck(c);
  }
  configLines(c, config);

  // The log is opened before the netmail directory is looked at, as in the
  // run. Standard input is left alone: a check does not wait for a log.
  rt::TextFile log;
  bool logOpen = false;
  bool logIsStream = false;  // a device or a pipe: its lines are the run's
  if (config.logPath.length == 0) {
    rt::notRead(c, "fax log", "it is standard input, which a check leaves alone");
  } else {
    rt::FileFacts logFacts = rt::describeText(c, "fax log", config.logPath.view());
    logIsStream = logFacts.notDisk;
    logOpen = rt::runStep([&] { openFaxLog(config.logPath, log); }, stop);
    if (!logOpen) rt::stopLine(c, "fax log", config.logPath.view(), logFacts, stop);
  }

  bool created = checkMessage(c, config);

  if (logOpen && logIsStream) {
    rt::notRead(c, "the text lines", "the log is a device or a pipe, whose lines are the run's");
  } else if (logOpen) {
    rt::ShortString lines[3];
    bool read = rt::runStep(
        [&] {
          lines[0] = readLogLine(log);
          lines[1] = readLogLine(log);
          lines[2] = readLastLogLine(log);
        },
        stop);
    if (read) {
      textLine(c, "text line 1 (log line 1): ", lines[0]);
      textLine(c, "text line 2 (log line 2): ", lines[1]);
      textLine(c, "text line 3 (the log's last line): ", lines[2]);
      if (created) {
        rt::put(c.line, "message size: ");
        rt::putSize(c, messageHeaderSize + 6 + lines[0].length + lines[1].length + lines[2].length);
        emit(c);
      }
    } else {
      rt::stopLine(c, "fax log", config.logPath.view(), rt::inspectFile(config.logPath.view()),
                   stop);
    }
  }
  if (logOpen) {
    if (!rt::runStep([&] { rt::close(log); }, stop)) {
      rt::stopLine(c, "fax log", config.logPath.view(), rt::inspectFile(config.logPath.view()),
                   stop);
    }
  }
  rt::finishCheck(c);
}

}  // namespace pellucid

// pellucid --check: the configuration, the fax log and the netmail
// directory read as a real run reads them. The message is never created:
// its number is searched as the run searches it, and its three text lines
// are read from the log in the run's way.
#include "check.h"

#include <bit>
#include <cstdint>
#include <string_view>

#include "check/filelines.h"
#include "faxnotice.h"
#include "messageheader.h"
#include "messagenumber.h"
#include "noticeconfig.h"
#include "ownaddress.h"
#include "rt/dosfile.h"
#include "rt/failure.h"
#include "rt/settings.h"
#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace pellucid {

namespace {

using Check = check::CheckRun;
using check::emit;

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

// The address the notice is sent from, and where it comes from.
void ownAddressLine(Check& c, const OwnAddressFound& found) {
  char text[24];
  formatAddress(found.address, text);
  put(c.line, "sending address: ");
  put(c.line, text);
  switch (found.source) {
    case AddressSource::setting:
      put(c.line, " (");
      put(c.line, ownAddressSetting);
      put(c.line, ")");
      break;
    case AddressSource::build:
      put(c.line, " (the build default; set ");
      put(c.line, ownAddressSetting);
      put(c.line, "=zone:net/node)");
      break;
    case AddressSource::invalid:
      put(c.line, " (the build default: ");
      put(c.line, ownAddressSetting);
      put(c.line, "=");
      putQuoted(c.line, found.settingText);
      put(c.line, " is not zone:net/node)");
      break;
  }
  emit(c, found.source == AddressSource::invalid);
}

// "WHAT (line N)", the start of an item's line.
void putItem(Check& c, std::string_view what, int line) {
  put(c.line, what);
  put(c.line, " (line ");
  putNumber(c.line, line);
  put(c.line, ")");
}

void configLines(Check& c, const NoticeConfig& config, const OwnAddress& own) {
  putItem(c, "fax log", logPathLine);
  put(c.line, ": ");
  putQuoted(c.line, config.logPath.view());
  if (config.logPath.length == 0) put(c.line, " (standard input)");
  emit(c);
  putItem(c, "netmail directory", netmailDirLine);
  put(c.line, ": ");
  putQuoted(c.line, config.netmailDir.view());
  emit(c);

  std::size_t length = 0;
  while (length < recipientSize && config.recipient[length] != '\0') ++length;
  putItem(c, "recipient", recipientLine);
  put(c.line, ", as stored: ");
  putQuoted(c.line, {config.recipient, length});
  put(c.line, ", a zero byte and ");
  putNumber(c.line, static_cast<std::int64_t>(recipientSize - length - 1));
  put(c.line, " blanks");
  if (length == recipientLength) {
    put(c.line, " (at most ");
    putNumber(c.line, recipientLength);
    put(c.line, " characters are kept)");
  }
  emit(c);

  put(c.line, "address: zone ");
  putNumber(c.line, config.zone);
  put(c.line, ", net ");
  putNumber(c.line, config.destNet);
  put(c.line, ", node ");
  putNumber(c.line, config.destNode);
  // The header has no zone field: only an INTL line can carry the zone.
  bool zoneLost = false;
  if (config.zone == 0) {
    put(c.line, " (no zone given: the mail processor takes its own)");
  } else if (needsIntlLine(config, own)) {
    put(c.line, " (the header stores net and node; an INTL line names the zone)");
  } else if (own.zone == config.zone) {
    put(c.line, " (the header stores net and node; the zone is the sending system's)");
  } else {
    zoneLost = true;
    put(c.line,
        " (the header stores net and node only, and without a sending zone no INTL "
        "line names the zone: mail processors send to their own zone; set ");
    put(c.line, ownAddressSetting);
    put(c.line, "=zone:net/node)");
  }
  emit(c, zoneLost);

  put(c.line, "attribute: ");
  putNumber(c.line, config.attribute);
  int flags = 0;
  for (int bit = 0; bit < 16; ++bit) {
    if ((config.attribute >> bit & 1) == 0) continue;
    put(c.line, flags++ == 0 ? " = " : ", ");
    put(c.line, attributeNames[bit]);
  }
  if (flags == 0) put(c.line, " (no flags)");
  bool local = (config.attribute & localAttribute) != 0;
  if (!local) {
    put(c.line, "; no local (");
    putNumber(c.line, localAttribute);
    put(c.line, ") bit: mail processors will not send the notice");
  }
  emit(c, !local);
}

// The message names in a directory, by the case of their ".MSG".
struct NameCases {
  int lower = 0;
  int upper = 0;
};

bool countNameCase(void* context, const char* name) {
  auto& cases = *static_cast<NameCases*>(context);
  if (messageNumberOfName(name) == 0) return true;
  std::string_view rest(name);
  rest.remove_prefix(rest.size() - 4);
  if (rest == ".msg") ++cases.lower;
  if (rest == ".MSG") ++cases.upper;
  return true;
}

// The case of the new name against that of the messages already there: a
// mail processor that reads only one case (CrashMail on Linux reads
// lower-case names only) skips the other.
void nameCaseLine(Check& c, const rt::ShortString& netmailDir) {
  bool newLower = rt::dosNewNamesLower();
  rt::ShortString prefix = messageDirectory(netmailDir);
  char directory[256 + 1];
  for (std::size_t i = 0; i < prefix.length; ++i) directory[i] = prefix.chars[i];
  directory[prefix.length] = '\0';
  NameCases cases;
  if (rt::dosListDirectory(directory, countNameCase, &cases) != 0) return;
  int same = newLower ? cases.lower : cases.upper;
  int other = newLower ? cases.upper : cases.lower;
  put(c.line, "name case: the new name is in ");
  put(c.line, newLower ? "lower case (n.msg, DOS_NAME_CASE=lower)"
                       : "upper case (N.MSG; DOS_NAME_CASE=lower makes n.msg)");
  if (other > 0 && same == 0) {
    put(c.line, ", the messages there are all in ");
    put(c.line, newLower ? "upper" : "lower");
    put(c.line, " case: a mail processor that reads only those names skips the notice; set ");
    put(c.line, newLower ? "DOS_NAME_CASE=asis" : "DOS_NAME_CASE=lower");
    emit(c, true);
    return;
  }
  if (same > 0) {
    put(c.line, ", as the messages there");
  } else if (!newLower) {
    put(c.line,
        "; mail processors that read only lower-case names (CrashMail on Linux) "
        "need DOS_NAME_CASE=lower");
  }
  emit(c);
}

// The reply-to field of 1.MSG, where mail processors (CrashMail, with
// MSG_HIGHWATER) keep their high-water mark: the highest number they sent.
// 0 when the file is missing, shorter than a header or unreadable.
std::uint16_t highWaterMark(const rt::ShortString& netmailDir) {
  rt::ShortString name = messageFileName(netmailDir, 1);
  if (!rt::bindsWhole(name.view())) return 0;
  char dosName[rt::longestName + 1];
  for (std::size_t i = 0; i < name.length; ++i) dosName[i] = name.chars[i];
  dosName[name.length] = '\0';
  rt::HostFile file;
  if (rt::dosOpen(dosName, rt::OpenMode::readOnly, file) != 0) return 0;
  StoredMessageHeader header{};
  std::uint32_t got = 0;
  bool read = rt::dosRead(file, &header, sizeof header, got) == 0 && got == sizeof header;
  (void)rt::dosClose(file);
  if (!read) return 0;
  return static_cast<std::uint16_t>(header.replyTo.low | header.replyTo.high << 8);
}

// A mark at or above the new number: the notice is never sent.
void highWaterLine(Check& c, const NoticeConfig& config, std::int16_t number) {
  std::uint16_t mark = highWaterMark(config.netmailDir);
  if (mark == 0) return;
  put(c.line, "high-water mark: 1.MSG's reply-to field holds ");
  putNumber(c.line, mark);
  bool lost = mark >= static_cast<std::uint16_t>(number);
  if (!lost) {
    put(c.line, ", below ");
    putNumber(c.line, number);
    put(c.line, ": a mail processor that keeps its mark there sends the notice");
    emit(c);
    return;
  }
  put(c.line,
      ": a mail processor that keeps its mark there (CrashMail with MSG_HIGHWATER) "
      "sends only messages above it, and the notice would be ");
  putNumber(c.line, number);
  put(c.line,
      "; numbers below the mark are free again after kill when sent (128): leave "
      "that bit out of the attribute, or turn the mark off");
  emit(c, true);
}

// The netmail directory as the search reads it, the number and name the
// message would get, and whether that name could be created.
bool checkMessage(Check& c, const NoticeConfig& config) {
  rt::ShortString prefix = messageDirectory(config.netmailDir);
  check::FileFacts directory = check::inspectFile(prefix.view());
  MessageNumbers numbers;
  std::int16_t number = 0;
  rt::StepStop stop;
  if (!rt::runStep([&] { number = findFreeMessageNumber(config.netmailDir, numbers); }, stop)) {
    stopLine(c, "netmail directory", prefix.view(), directory, stop);
    return false;
  }
  int taken = 0;
  for (std::uint64_t word : numbers.taken) taken += std::popcount(word);
  put(c.line, "netmail directory: ");
  putNames(c.line, prefix.view());
  put(c.line, ": ");
  putNumber(c.line, taken);
  put(c.line, taken == 1 ? " message (N.MSG)" : " messages (N.MSG)");
  emit(c);

  put(c.line, "message ");
  putNumber(c.line, number);
  put(c.line, ": ");
  rt::ShortString name;
  if (!rt::runStep([&] { name = wholeMessageFileName(config.netmailDir, number); }, stop)) {
    putQuoted(c.line, messageFileName(config.netmailDir, number).view());
    put(c.line, ": the name is longer than ");
    putNumber(c.line, rt::longestName);
    put(c.line, " characters and would be cut");
    putStop(c, stop);
    emit(c, true);
    noteStop(c, stop.exitCode);
    return false;
  }
  // The run's own create, which stops at the stage, found without making
  // anything: a directory that takes no new entry stops it with the run's
  // report.
  putNames(c.line, name.view());
  MessageFile message;
  if (!rt::runStep([&] { createMessageFile(config.netmailDir, number, numbers, message); }, stop)) {
    put(c.line, ": cannot be created: ");
    putCause(c, static_cast<std::uint16_t>(stop.exitCode), name.view());
    putStop(c, stop);
    emit(c, true);
    noteStop(c, stop.exitCode);
    return false;
  }
  // The run holds the message file and its temporary's lock from the
  // create on.
  if (std::uint16_t code = holdHandles(c, 2); code != 0) {
    put(c.line, ": cannot be created: ");
    putCause(c, code, name.view());
    put(c.line, c.stopped ? "; a real run would end here with error "
                          : "; a real run ends here with error ");
    putNumber(c.line, code);
    emit(c, true);
    noteStop(c, code);
    return false;
  }
  put(c.line, ": would be created");
  emit(c);
  nameCaseLine(c, config.netmailDir);
  if (number == 1) {
    put(c.line,
        "number 1: mail processors that keep a high-water mark in 1.MSG (CrashMail) "
        "never send message 1 and may write their mark over it; put an empty 1.MSG "
        "(1.msg) in the netmail directory before the first notice");
    emit(c, true);
  } else {
    highWaterLine(c, config, number);
  }
  return true;
}

void textLine(Check& c, std::string_view what, const rt::ShortString& text) {
  put(c.line, what);
  putQuoted(c.line, text.view());
  emit(c);
}

}  // namespace

void runCheck(std::string_view configFileName) {
  Check c;
  check::startCheck(c, "pellucid");

  check::FileFacts configFacts = describeInput(c, "configuration file", configFileName);
  NoticeConfig config{};
  rt::StepStop stop;
  if (!rt::runStep([&] { config = readNoticeConfig(configFileName); }, stop)) {
    stopLine(c, "configuration file", configFileName, configFacts, stop);
    notRead(c, "everything else", "the configuration names the log and the netmail directory");
    finishCheck(c);
  }
  OwnAddressFound found = findOwnAddress();
  ownAddressLine(c, found);
  configLines(c, config, found.address);

  // The log is opened before the netmail directory is looked at, as in the
  // run. Standard input is left alone: a check does not wait for a log.
  rt::TextFile log;
  bool logOpen = false;
  bool logIsStream = false;  // a device or a pipe: its lines are the run's
  if (config.logPath.length == 0) {
    notRead(c, "fax log", "it is standard input, which a check leaves alone");
  } else {
    check::FileFacts logFacts = describeText(c, "fax log", config.logPath.view());
    logIsStream = logFacts.notDisk;
    logOpen = rt::runStep([&] { openFaxLog(config.logPath, log); }, stop);
    if (!logOpen) stopLine(c, "fax log", config.logPath.view(), logFacts, stop);
  }

  bool created = checkMessage(c, config);
  rt::ShortString intl;
  if (needsIntlLine(config, found.address)) {
    intl = intlLine(config, found.address);
    textLine(c, "INTL line (before the text): ", intl);
  }

  if (logOpen && logIsStream) {
    notRead(c, "the text lines", "the log is a device or a pipe, whose lines are the run's");
  } else if (logOpen) {
    rt::ShortString lines[3];
    bool read = rt::runStep(
        [&] {
          lines[0] = plainText(readLogLine(log));
          lines[1] = plainText(readLogLine(log));
          lines[2] = plainText(readLastLogLine(log));
        },
        stop);
    if (read) {
      textLine(c, "text line 1 (log line 1): ", lines[0]);
      textLine(c, "text line 2 (log line 2): ", lines[1]);
      textLine(c, "text line 3 (the log's last line): ", lines[2]);
      if (created) {
        put(c.line, "message size: ");
        putSize(c, noticeSize(intl, lines));
        emit(c);
      }
    } else {
      stopLine(c, "fax log", config.logPath.view(), check::inspectFile(config.logPath.view()),
               stop);
    }
  }
  if (logOpen) {
    if (!rt::runStep([&] { closeFaxLog(log); }, stop)) {
      stopLine(c, "fax log", config.logPath.view(), check::inspectFile(config.logPath.view()),
               stop);
    }
  }
  finishCheck(c);
}

}  // namespace pellucid

// Shared fixtures of the pellucid tests: the expected message bytes, built
// from the stored-message field table, and a run in a temporary directory.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "bbstest.h"

namespace pellucidtest {

using namespace bbstest;

inline constexpr std::uint16_t ownZone = PELLUCID_OWN_ZONE;
inline constexpr std::uint16_t ownNet = PELLUCID_OWN_NET;
inline constexpr std::uint16_t ownNode = PELLUCID_OWN_NODE;

// A fixed character field: the text, one zero byte, blanks to the width.
inline std::string field(std::string_view text, std::size_t width) {
  std::string bytes(text);
  bytes += '\0';
  bytes.resize(width, ' ');
  return bytes;
}

struct Address {
  std::uint16_t net;
  std::uint16_t node;
  std::uint16_t attribute;
};

inline constexpr Address standardAddress = {250, 10, 256};

// What the expected headers hold in the date field, which has the time of
// the run: readMessage puts it in place of a well-formed date.
inline constexpr std::string_view anyDate = "DD Mon YY  HH:MM:SS";

// A date field as a run writes it: "25 Dec 26  19:30:00" and a zero byte.
inline bool isMessageDate(std::string_view field) {
  static const std::regex form(
      "(0[1-9]|[12][0-9]|3[01]) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
      "[0-9][0-9]  ([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]");
  return field.size() == 20 && field[19] == '\0' &&
         std::regex_match(field.begin(), field.begin() + 19, form);
}

// The date field that a run at this local time writes.
inline std::string dateAt(std::time_t time) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%d %b %y  %H:%M:%S", &local);
  return std::string(text, 19) + '\0';
}

// A message's bytes with anyDate in the date field when it holds a
// well-formed date (any other bytes are kept, to show in a comparison).
inline std::string withAnyDate(std::string bytes) {
  if (bytes.size() >= 164 && isMessageDate(std::string_view(bytes).substr(144, 20))) {
    putBytes(bytes, 144, anyDate);
  }
  return bytes;
}

inline std::string readMessage(const fs::path& path) {
  return withAnyDate(readFile(path));
}

// The files of a directory (bbstest::snapshot), messages withAnyDate.
inline std::map<std::string, std::string> messages(const fs::path& directory) {
  std::map<std::string, std::string> files = snapshot(directory);
  for (auto& [name, bytes] : files) bytes = withAnyDate(std::move(bytes));
  return files;
}

// The 190-byte header, field by field at the offsets of the FTS-0001 table.
inline std::string expectedHeader(std::string_view toUserField, Address address) {
  std::string h(190, '\0');
  putBytes(h, 0, field("Pellucidator v1.0", 36));
  putBytes(h, 36, toUserField);
  putBytes(h, 72, field("FAX RECEIVED", 72));
  putBytes(h, 144, anyDate);  // then a zero byte
  putWord(h, 164, 0);         // timesRead
  putWord(h, 166, address.node);
  putWord(h, 168, ownNode);
  putWord(h, 170, 0);  // cost
  putWord(h, 172, ownNet);
  putWord(h, 174, address.net);
  // 176..183 fill, 184 replyTo: zero
  putWord(h, 186, address.attribute);
  putWord(h, 188, 0);  // nextReply
  return h;
}

inline std::string expectedMessage(std::string_view toUserField, Address address,
                                   std::string_view line1, std::string_view line2,
                                   std::string_view line3) {
  std::string m = expectedHeader(toUserField, address);
  for (std::string_view line : {line1, line2, line3}) {
    m += line;
    m += "\r\n";
  }
  return m;
}

// The message with the INTL line that names a destination in another zone
// ("1:26/7") and the sending system, as the first line of its text.
inline std::string withIntl(std::string message, std::string_view destination) {
  std::string line = "\x01INTL " + std::string(destination) + " " + std::to_string(ownZone) + ":" +
                     std::to_string(ownNet) + "/" + std::to_string(ownNode) + "\r\n";
  return message.insert(190, line);
}

// The message of the standard configuration below, with three log lines.
inline std::string standardMessage(std::string_view line1, std::string_view line2,
                                   std::string_view line3) {
  return expectedMessage(field("Sysop", 36), standardAddress, line1, line2, line3);
}

// Log FAX.LOG, netmail directory NET, recipient Sysop, 2:250/10, attribute 256.
inline std::string config(std::string_view addressLines = "2:250/10 256\r\n",
                          std::string_view recipient = "Sysop", std::string_view netmailDir = "NET",
                          std::string_view logPath = "FAX.LOG") {
  std::string c;
  for (std::string_view line : {logPath, netmailDir, recipient}) {
    c += line;
    c += "\r\n";
  }
  return c + std::string(addressLines);
}

inline const std::string standardLog = "Fax from 555 0100\r\n2 pages\r\n14:02 Received OK\r\n";

// A netmail tree in a temporary directory: DIR/NET (created empty) and the
// fax log DIR/FAX.LOG; runs start in DIR with NOTICE.CFG as the argument.
struct NoticeTree {
  TempDir dir;
  fs::path net = dir / "NET";

  explicit NoticeTree(std::string_view configText = config(), std::string_view log = standardLog) {
    fs::create_directory(net);
    writeFile(dir / "NOTICE.CFG", configText);
    writeFile(dir / "FAX.LOG", log);
  }

  // The options of a run in the tree: options with its directory as the
  // working one, and none of the settings given in the test's environment.
  RunOptions inTree(RunOptions options = {}) const {
    options.workingDirectory = dir.path;
    options.removeEnvironment.push_back("DOS_NAME_CASE");
    options.removeEnvironment.push_back("PELLUCID_OWN_ADDRESS");
    return options;
  }

  RunResult run(RunOptions options = {}, std::vector<std::string> arguments = {"NOTICE.CFG"}) {
    return runProgram(PELLUCID_EXE, arguments, inTree(std::move(options)));
  }
};

// The run-time error report for a code, from the module of a source file
// (the line is not pinned: it moves as the code is edited).
inline bool isReport(const std::string& output, int code, std::string_view module) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "Runtime error %03d at ", code);
  return std::regex_match(
      output, std::regex(std::string(prefix) + std::string(module) + ":[0-9A-F]{4}\\.\r\n"));
}

// The report of a failure at one call of a source file (see
// bbstest::reportAt), the whole location checked.
inline std::string reportFrom(int code, std::string_view module, const char* source,
                              std::initializer_list<std::string_view> call) {
  return reportAt(code, module, fs::path(PROJECT_SOURCE_DIR) / source, call);
}

inline constexpr std::string_view mainModule = "0020";
inline constexpr std::string_view configModule = "0021";
inline constexpr std::string_view noticeModule = "0022";
inline constexpr std::string_view numberModule = "0023";

}  // namespace pellucidtest

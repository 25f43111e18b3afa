// pellucid's configuration reader over arbitrary configuration files,
// against the reading rules applied by the reference reader. The input is
// the file's bytes.
#include <cstring>

#include "harness.h"
#include "noticeconfig.h"
#include "textmodel.h"

namespace {

using fuzz::expectBytes;
using fuzz::expectEqual;

constexpr const char* configName = "PELLUCID.CFG";

struct Expected {
  int exitCode = 0;  // 0: the reader returns
  pellucid::NoticeConfig config{};
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::uint16_t appendDigit(std::uint16_t value, char c) {
  return static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
}

void put(rt::ShortString& to, const std::string& text) {
  to.length = static_cast<std::uint8_t>(text.size());
  std::memcpy(to.chars, text.data(), text.size());
}

// The configuration as the reading rules give it. The address is read with
// readChar, so a character 26 in it is passed like any other; it must be
// complete before the physical end, else 106. The name keeps its first 35
// characters.
Expected model(std::string_view bytes) {
  fuzz::TextModel m{bytes};
  Expected e;
  pellucid::NoticeConfig& c = e.config;
  put(c.logPath, m.readLine(255));
  put(c.netmailDir, m.readLine(255));
  std::string name = m.readString(79);
  m.skipLine();
  std::size_t length = name.find('\0');
  if (length == std::string::npos) length = name.size();
  if (length > 35) length = 35;
  std::memset(c.recipient, ' ', sizeof c.recipient);
  std::memcpy(c.recipient, name.data(), length);
  c.recipient[length] = '\0';
  for (;;) {
    if (m.physicalEnd()) return {106, {}};
    char ch = m.readChar();
    if (ch == ':') break;
    if (isDigit(ch)) c.zone = appendDigit(c.zone, ch);
  }
  for (;;) {
    if (m.physicalEnd()) return {106, {}};
    char ch = m.readChar();
    if (ch == '/') break;
    if (isDigit(ch)) c.destNet = appendDigit(c.destNet, ch);
  }
  // The first character that is no digit ends the node and is passed; at
  // the physical end readChar yields 26 without moving.
  for (char ch = m.readChar(); isDigit(ch); ch = m.readChar()) {
    c.destNode = appendDigit(c.destNode, ch);
  }
  c.attribute = static_cast<std::uint16_t>(m.readInteger());
  if (m.pending != 0) return {m.pending, {}};
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::writeScratch(configName, bytes);
  Expected expected = model(bytes);

  pellucid::NoticeConfig got{};
  int leaked = 0;
  std::string name = fuzz::scratch() + configName;
  fuzz::Outcome outcome = fuzz::guarded([&] { got = pellucid::readNoticeConfig(name); }, &leaked);
  expectEqual("the reader returns", expected.exitCode == 0, outcome.returned);
  if (!outcome.returned) {
    expectEqual("exit code", expected.exitCode, outcome.exitCode);
    return 0;
  }
  expectEqual("the configuration file is closed", 0, leaked);
  const pellucid::NoticeConfig& e = expected.config;
  expectBytes("logPath", e.logPath.view(), got.logPath.view());
  expectBytes("netmailDir", e.netmailDir.view(), got.netmailDir.view());
  expectBytes("recipient", {e.recipient, sizeof e.recipient},
              {got.recipient, sizeof got.recipient});
  expectEqual("zone", e.zone, got.zone);
  expectEqual("destNet", e.destNet, got.destNet);
  expectEqual("destNode", e.destNode, got.destNode);
  expectEqual("attribute", e.attribute, got.attribute);
  // The field holds a zero byte within its 36 bytes, and blanks after it.
  const char* zero = static_cast<const char*>(std::memchr(got.recipient, 0, sizeof got.recipient));
  if (zero == nullptr) fuzz::fail("the recipient has its zero byte", 1, 0);
  for (const char* p = zero + 1; p < got.recipient + sizeof got.recipient; ++p) {
    expectEqual("blanks after the recipient's zero byte", ' ', *p);
  }
  return 0;
}

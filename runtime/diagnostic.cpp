// One-line messages on standard error, built in a fixed buffer.
#include "rt/diagnostic.h"

#include <cstring>

#include "dosname.h"
#include "rt/dosfile.h"

namespace rt {

namespace {

char nameText[32];
std::size_t nameLength = 0;
bool muted = false;

}  // namespace

void setProgramName(std::string_view name) {
  nameLength = name.size() < sizeof nameText ? name.size() : sizeof nameText - 1;
  std::memcpy(nameText, name.data(), nameLength);
}

std::string_view programName() {
  return {nameText, nameLength};
}

void muteDiagnostics(bool mute) {
  muted = mute;
}

bool diagnosticsMuted() {
  return muted;
}

void writeDiagnostic(std::initializer_list<std::string_view> parts) {
  if (muted) return;
  // Room for a failure's line, which may name a host path twice (the file,
  // and the directory that is missing), so that its end is never cut.
  char line[2 * hostPathMax + 512];
  std::size_t n = 0;
  auto put = [&](std::string_view text) {
    for (char c : text) {
      if (n + 1 >= sizeof line) return;
      unsigned char u = static_cast<unsigned char>(c);
      line[n++] = (u < 32 || u == 127) ? '?' : c;
    }
  };
  put(programName());
  put(": ");
  for (std::string_view part : parts) put(part);
  line[n++] = '\n';
  dosWriteStandardError(line, static_cast<std::uint32_t>(n));
}

}  // namespace rt

// The DOS_* word settings and their warnings.
#include "rt/settings.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dosname.h"
#include "rt/diagnostic.h"

namespace rt {

namespace {

constexpr const char* nameCaseWords[] = {"asis", "lower", "upper"};

}  // namespace

int choiceSetting(const char* variable, std::span<const char* const> accepted, int fallback,
                  bool warn) {
  const char* value = std::getenv(variable);
  if (value == nullptr || value[0] == '\0') return fallback;
  std::size_t length = std::strlen(value);
  for (std::size_t i = 0; i < accepted.size(); ++i) {
    if (sameNameIgnoringCase(value, length, accepted[i], std::strlen(accepted[i]))) {
      return static_cast<int>(i);
    }
  }
  if (warn) {
    char words[128];
    std::size_t n = 0;
    for (std::size_t i = 0; i < accepted.size(); ++i) {
      for (const char* p = i == 0 ? "" : ", "; *p != '\0' && n + 1 < sizeof words; ++p) {
        words[n++] = *p;
      }
      for (const char* p = accepted[i]; *p != '\0' && n + 1 < sizeof words; ++p) words[n++] = *p;
    }
    words[n] = '\0';
    writeDiagnostic({"warning: ", variable, "=", value, " is not one of ", words, "; using ",
                     accepted[static_cast<std::size_t>(fallback)]});
  }
  return fallback;
}

void checkSettings() {
  // For the warning now; the value is read where names are made.
  (void)choiceSetting("DOS_NAME_CASE", nameCaseWords, 0, true);
}

}  // namespace rt

// The fax hooks' tests: the sample BBS with the hooks' pellucid
// configuration C:\FAX\FAXHOOK.CFG (an empty fax-log line: the log comes on
// standard input), and a clock that says 12/25/26 14:02:05 to the hooks.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../pellucid/pellucidtest.h"
#include "trees.h"

namespace faxhooks {

namespace fs = bbstest::fs;
using bbstest::readFile;
using bbstest::writeFile;
using fs::path;

inline path hook(const char* name) {
  return path(PROJECT_SOURCE_DIR) / "examples" / "fax" / name;
}

struct FaxTree {
  bbstest::SampleBbs sample;
  const bbstest::TempDir& root = sample.root;

  path fax() const { return sample.fax(); }
  path netmail() const { return root / "BBS" / "NETMAIL"; }
  path clock() const { return root / "clock"; }

  FaxTree() {
    fs::copy_file(path(PROJECT_SOURCE_DIR) / "examples" / "fax" / "FAXHOOK.CFG",
                  fax() / "FAXHOOK.CFG");
    // date(1) at a fixed time, so that the notices can be compared whole.
    std::string date = bbstest::findProgram("date");
    writeFile(clock() / "date", "#!/bin/sh\nexec " + date + " -d '2026-12-25 14:02:05' \"$@\"\n");
    chmod((clock() / "date").c_str(), 0755);
  }

  // The hooks' environment: the drive mapping, the built pellucid, the
  // fixed clock first on PATH, and what the test adds.
  bbstest::Launch options(std::vector<std::string> more = {}) const {
    bbstest::Launch o = sample.launch(fax());
    const char* path = std::getenv("PATH");
    o.extraEnvironment.insert(
        o.extraEnvironment.end(),
        {std::string("PELLUCID=") + PELLUCID_EXE,
         "PATH=" + clock().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
    o.extraEnvironment.insert(o.extraEnvironment.end(), more.begin(), more.end());
    return o;
  }

  std::vector<std::string> messages() const { return bbstest::entries(netmail()); }
  std::string message(int number) const {
    return readFile(netmail() / (std::to_string(number) + ".MSG"));
  }
};

// The notice of the hooks' configuration (to Sysop at 2:250/10, attribute
// Private and Local) with the three lines.
inline std::string notice(std::string_view line1, std::string_view line2, std::string_view line3) {
  return pellucidtest::expectedMessage(pellucidtest::field("Sysop", 36), {250, 10, 257}, line1,
                                       line2, line3);
}

// The message with its date field (20 bytes at offset 144) as the expected
// one has it: the date is the time of the run, which no test fixes.
inline std::string withoutDate(std::string message, const std::string& expected) {
  if (message.size() >= 164 && expected.size() >= 164) {
    message.replace(144, 20, expected, 144, 20);
  }
  return message;
}

#define EXPECT_NOTICE(expected, actual) \
  EXPECT_BYTES((expected), ::faxhooks::withoutDate((actual), (expected)))

}  // namespace faxhooks

// quorvel's file-list counter over arbitrary lists: a BBS tree in the
// scratch directory with two seen areas that share one list, whose bytes are
// the input. The display file written must be the one the counting rules
// give, or the run must end with 106 where the reference reader rejects a
// size.
#include <sys/stat.h>

#include "arealayout.h"
#include "areareport.h"
#include "display.h"
#include "harness.h"
#include "rt/textfile.h"
#include "textmodel.h"

namespace {

using fuzz::expectEqual;

std::string areaRecord() {
  std::string record(arealayout::recordSize, '\0');
  record.replace(arealayout::descriptionAt, 5, "FILES");
  std::string path = fuzz::scratch() + "L";
  record.replace(arealayout::listPathAt, path.size(), path);
  return record;
}

struct Count {
  int exitCode = 0;
  long files = 0;
  double bytes = 0;
};

// Every line that does not start with a blank is an entry: its first 14
// characters are the name column, read one by one, then its size.
Count model(std::string_view list) {
  fuzz::TextModel m{list};
  Count c;
  while (!m.atEnd()) {
    if (m.readChar() == ' ') {
      m.skipLine();
      continue;
    }
    ++c.files;
    for (int i = 2; i <= 14; ++i) m.readChar();
    c.bytes += m.readInteger();
    if (m.pending != 0) return {m.pending, 0, 0};
    m.skipLine();
  }
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startHarness();
  mkdir((fuzz::scratch() + "MWORK").c_str(), 0755);
  mkdir((fuzz::scratch() + "DISPLAY").c_str(), 0755);
  fuzz::writeScratch("MWORK/FAREA.DAT", areaRecord() + areaRecord());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view list(reinterpret_cast<const char*>(data), size);
  fuzz::writeScratch("L", list);
  Count expected = model(list);

  rt::TextFile displayFile;
  int leaked = 0;
  fuzz::Outcome outcome = fuzz::guarded(
      [&] {
        rt::assign(displayFile, fuzz::scratch() + "DISPLAY/DIRSALL.BBS");
        rt::create(displayFile);
        quorvel::writeAreaReport(rt::shortString(fuzz::scratch()), quorvel::AccessFlags{}, 0,
                                 displayFile);
      },
      &leaked);
  expectEqual("the report is written", expected.exitCode == 0, outcome.returned);
  if (!outcome.returned) {
    expectEqual("exit code", expected.exitCode, outcome.exitCode);
    return 0;
  }
  expectEqual("every file is closed", 0, leaked);
  double mb = expected.bytes / 1048560.0;
  std::string description = "FILES" + fuzz::blanks(35);
  fuzz::expectBytes("display file",
                    fuzz::displayHeader + fuzz::displayRow(1, description, expected.files, mb) +
                        fuzz::displayRow(2, description, expected.files, mb) +
                        fuzz::displayFooter(2 * expected.files, mb + mb),
                    fuzz::readScratch("DISPLAY/DIRSALL.BBS"));
  return 0;
}

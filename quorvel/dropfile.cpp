#include "dropfile.h"

#include "rt/failurecause.h"
#include "rt/program.h"

namespace quorvel {

namespace {

// Narrows a number read from the drop file; one outside the range stops the
// run (201) rather than wrapping.
std::int16_t narrowed(std::int32_t value, std::int32_t lowest, const rt::TextFile& drop,
                      rt::Site site = rt::Site::current()) {
  if (value < lowest || value > 32767) rt::RunErrorOn(rt::err::rangeError, drop.name, 0, site);
  return static_cast<std::int16_t>(value);
}

}  // namespace

// The probe keeps the open's own code, so that the line on standard error
// can say why the file could not be opened.
void openDropFile(rt::ShortString dropDirectory, rt::TextFile& file) {
  rt::assign(file, rt::concat(dropDirectory.view(), dropFileName).view());
  rt::unchecked::openRead(file);
  std::uint16_t code = rt::ioResult();
  if (code == 0) {
    rt::unchecked::close(file);
    code = rt::ioResult();
  }
  if (code != 0) {
    rt::writeString(rt::standardOutput, "ERROR:  VARNIK.SYS was not found.");
    rt::writeLineEnd(rt::standardOutput);
    rt::writeFailureDiagnostic(code, true, file.name, 0, " (exit code 9)");
    rt::halt(9);
  }
  rt::openRead(file);
}

// A drop file without a number gives user number 0, whose index -1 would
// place the caller before the start of MWORK\USERS.SUP.
std::int16_t readUserIndex(rt::ShortString dropDirectory) {
  rt::TextFile drop;
  openDropFile(dropDirectory, drop);
  std::int32_t userNumber = rt::readNumberField(drop, "the user number");
  rt::skipLine(drop);
  rt::close(drop);
  return static_cast<std::int16_t>(narrowed(userNumber, 1, drop) - 1);
}

std::int16_t readSecurityLevel(rt::ShortString dropDirectory) {
  rt::TextFile drop;
  openDropFile(dropDirectory, drop);
  for (int line = 1; line <= 3; ++line) rt::skipLine(drop);
  std::int32_t level = rt::readNumberField(drop, "the security level");
  rt::skipLine(drop);
  rt::close(drop);
  return narrowed(level, -32768, drop);
}

}  // namespace quorvel

// quorvel: builds the colour display file DISPLAY\DIRSALL.BBS that lists
// the file areas the caller on line may see, with their file counts and
// sizes, for the BBS to show.
#include <cstdint>

#include "areaflags.h"
#include "areareport.h"
#include "banner.h"
#include "controlfile.h"
#include "dropfile.h"
#include "homedirectory.h"
#include "rt/console.h"
#include "rt/failure.h"
#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace quorvel {

namespace {

constexpr char displayFileName[] = "DISPLAY\\DIRSALL.BBS";

// Creates the display file under homeDirectory. A name that would be cut at
// 79 characters would create some other file, so it stops the run first (201).
void createDisplayFile(rt::ShortString homeDirectory, rt::TextFile& displayFile) {
  rt::ShortString name = rt::concat(homeDirectory.view(), displayFileName);
  if (name.length > 79) rt::RunError(rt::err::rangeError);
  rt::assign(displayFile, name.view());
  rt::create(displayFile);
}

}  // namespace

}  // namespace quorvel

int main(int argc, char** argv) {
  using namespace quorvel;
  rt::startRuntime(argc, argv);
  answerInfoRequest();
  rt::startConsole();

  writeBanner();
  rt::TextFile controlFile;  // open to the end of the run
  rt::ShortString dropDirectory = openControlFile(rt::programArgument(1).view(), controlFile);
  rt::ShortString homeDirectory = readHomeDirectory(dropDirectory);
  std::int16_t conferenceCount = countConferences(homeDirectory);
  std::int16_t areaCount = countFileAreas(homeDirectory);
  AccessFlags accessFlags = readAreaFlags(dropDirectory, homeDirectory, conferenceCount, areaCount);
  std::int16_t securityLevel = readSecurityLevel(dropDirectory);

  rt::TextFile displayFile;  // closed by writeAreaReport
  createDisplayFile(homeDirectory, displayFile);
  rt::ShortString displayPrefix = rt::readLine(controlFile, 255);  // control line 4
  rt::writeString(displayFile, displayPrefix.view(), 0);
  writeAreaReport(homeDirectory, accessFlags, securityLevel, displayFile);

  rt::close(controlFile);
  rt::halt(0);
}

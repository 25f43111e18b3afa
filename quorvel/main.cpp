// quorvel: builds the colour display file DISPLAY\DIRSALL.BBS that lists
// the file areas the caller on line may see, with their file counts and
// sizes, for the BBS to show.
#include "areaflags.h"
#include "areareport.h"
#include "banner.h"
#include "controlfile.h"
#include "dropfile.h"
#include "homedirectory.h"
#include "rt/console.h"
#include "rt/shortstring.h"
#include "rt/textfile.h"
#include "runstate.h"

namespace quorvel {

RunState runState;

namespace {

constexpr char displayFileName[] = "DISPLAY\\DIRSALL.BBS";

// Creates the display file. A name that would be cut at 79 characters would
// create some other file, so it stops the run first (201).
void createDisplayFile() {
  rt::ShortString name = rt::concat(runState.homeDirectory.view(), displayFileName);
  if (name.length > 79) rt::RunError(rt::err::rangeError);
  rt::assign(runState.displayFile, name.view());
  rt::create(runState.displayFile);
}

}  // namespace

}  // namespace quorvel

int main(int argc, char** argv) {
  using namespace quorvel;
  rt::startRuntime(argc, argv);
  answerInfoRequest();
  rt::startConsole();

  writeBanner();
  openControlFile();
  runState.homeDirectory = readHomeDirectory(runState.dropDirectory);
  runState.conferenceCount = countConferences(runState.homeDirectory);
  runState.areaCount = countFileAreas(runState.homeDirectory);
  runState.accessFlags = readAreaFlags(runState.conferenceCount, runState.areaCount);
  runState.securityLevel = readSecurityLevel(runState.dropDirectory);

  createDisplayFile();
  runState.displayPrefix = rt::readLine(runState.controlFile, 255);
  rt::writeString(runState.displayFile, runState.displayPrefix.view(), 0);
  writeAreaReport(runState.accessFlags, runState.securityLevel);

  rt::close(runState.controlFile);
  rt::halt(0);
}

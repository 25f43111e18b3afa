// quorvel: builds the colour display file DISPLAY\DIRSALL.BBS that lists
// the file areas the caller on line may see, with their file counts and
// sizes, for the BBS to show.
#include "areaflags.h"
#include "areareport.h"
#include "banner.h"
#include "console.h"
#include "controlfile.h"
#include "dosfile.h"
#include "dropfile.h"
#include "homedirectory.h"
#include "runstate.h"
#include "shortstring.h"
#include "textfile.h"

namespace quorvel {

RunState runState;

namespace {

constexpr char displayFileName[] = "DISPLAY\\DIRSALL.BBS";

// Temporary names in the display directory: "quorvel-<16 digits>.tmp".
constexpr char stageTag[] = "quorvel";

int displayStage = -1;

// Creates the display file. A name that would be cut at 79 characters would
// create some other file, so it stops the run first (201). Several nodes
// write the same file, and the BBS may show it at any moment: it is written
// under a temporary name beside it and put in its place whole when it is
// closed. From its creation on, a run that ends early puts in place what
// it wrote, as the file would have been left had it been written in place.
void createDisplayFile() {
  rt::ShortString name = rt::concat(runState.homeDirectory.view(), displayFileName);
  if (name.length > 79) rt::RunError(rt::err::rangeError);
  rt::assign(runState.displayFile, name.view());
  std::uint16_t code =
      rt::dosOpenStage(runState.displayFile.name, rt::StageMode::replace, stageTag, displayStage);
  if (code != 0) rt::RunError(code);
  rt::create(runState.displayFile);
  rt::dosKeepStage(displayStage);
}

// After writeAreaReport has closed the display file: one rename.
void publishDisplayFile() {
  if (std::uint16_t code = rt::dosPublishStage(displayStage); code != 0) rt::RunError(code);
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
  publishDisplayFile();

  rt::close(runState.controlFile);
  rt::halt(0);
}

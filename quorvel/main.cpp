// quorvel: builds the colour display file DISPLAY\DIRSALL.BBS that lists
// the file areas the caller on line may see, with their file counts and
// sizes, for the BBS to show.
#include <cstdint>

#include "areaflags.h"
#include "areareport.h"
#include "banner.h"
#include "check.h"
#include "controlfile.h"
#include "dropfile.h"
#include "homedirectory.h"
#include "quorvel_modules.h"
#include "rt/console.h"
#include "rt/program.h"
#include "rt/shortstring.h"
#include "rt/staging.h"
#include "rt/textfile.h"

namespace quorvel {

namespace {
// Temporary names in the display directory: "quorvel-<16 digits>.tmp".
constexpr char stageTag[] = "quorvel";
}  // namespace

// A name that would be cut at 79 characters would create some other file,
// so it stops the run first (201). Several nodes write the same file, and
// the BBS may show it at any moment: it is written under a temporary name
// beside it and put in its place whole when it is published. From its
// creation on, a run that ends early puts in place what it wrote. In a dry
// run the step ends at the stage, which is only foretold: nothing is made.
// The check runs this step too (check.h).
void createDisplayFile(rt::ShortString homeDirectory, rt::TextFile& displayFile) {
  rt::ShortString name = displayFileName(homeDirectory);
  requireWholeDisplayName(name);
  rt::assign(displayFile, name.view());
  // The stage first: the create then reaches the temporary file, or the
  // display file itself where it must be written in place (a line on
  // standard error says why).
  rt::openStage(displayFile, rt::StageMode::replace, stageTag);
  rt::create(displayFile);
  rt::keepStage(displayFile);
}
namespace {
// After writeAreaReport has closed the display file: one rename, which
// replaces the old display file whole. A rename that fails removes the
// temporary file and leaves the old display file as it was.
void publishDisplayFile(rt::TextFile& displayFile) {
  rt::publishStage(displayFile);
}

}  // namespace

}  // namespace quorvel

// The steps of a run, one after the other; a failure in any ends the run.
int main(int argc, char** argv) {
  using namespace quorvel;
  rt::startRuntime(argc, argv, modules);
  answerInfoRequest();
  if (rt::programArgument(1).view() == "--check") runCheck(rt::programArgument(2).view());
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
  rt::ShortString displayPrefix = readDisplayPrefix(controlFile);  // control line 4
  rt::writeString(displayFile, displayPrefix.view(), 0);
  writeAreaReport(homeDirectory, accessFlags, securityLevel, displayFile);
  publishDisplayFile(displayFile);

  closeControlFile(controlFile);
  rt::halt(0);
}

#include "controlfile.h"

#include "failure.h"
#include "inforequest.h"
#include "runstate.h"
#include "textfile.h"

namespace quorvel {

void openControlFile() {
  rt::assign(runState.controlFile, rt::programArgument(1).view());
  if (runState.controlFile.name[0] == '\0') rt::noteTerminalInput("control file");
  rt::openRead(runState.controlFile);
  runState.dropDirectory = rt::readLine(runState.controlFile, 255);
  runState.controlLine2 = rt::readLine(runState.controlFile, 255);
  runState.controlLine3 = rt::readLine(runState.controlFile, 255);
}

}  // namespace quorvel

#include "controlfile.h"

#include "rt/failure.h"
#include "rt/textfile.h"
#include "runstate.h"

namespace quorvel {

void openControlFile() {
  rt::assign(runState.controlFile, rt::programArgument(1).view());
  rt::openRead(runState.controlFile);
  runState.dropDirectory = rt::readLine(runState.controlFile, 255);
  runState.controlLine2 = rt::readLine(runState.controlFile, 255);
  runState.controlLine3 = rt::readLine(runState.controlFile, 255);
}

}  // namespace quorvel

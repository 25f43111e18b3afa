/*
 * Reads the control file front to back through the caller's one rt::TextFile, whose position
 * carries over from openControlFile to readDisplayPrefix.
 */
#include "controlfile.h"

#include "rt/inforequest.h"

namespace quorvel {

rt::ShortString openControlFile(std::string_view name, rt::TextFile& file) {
  rt::assign(file, name);
  // Comes before the first read, which can wait for typed input.
  if (file.name[0] == '\0') rt::noteTerminalInput("control file");
  rt::openRead(file);
  rt::ShortString dropDirectory = rt::readLine(file, 255);
  rt::skipLine(file);
  rt::skipLine(file);
  return dropDirectory;
}

rt::ShortString readDisplayPrefix(rt::TextFile& file) {
  return rt::readLine(file, 255);
}

void closeControlFile(rt::TextFile& file) {
  rt::close(file);
}

}  // namespace quorvel

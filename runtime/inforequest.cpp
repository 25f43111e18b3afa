#include "rt/inforequest.h"

#include "rt/failure.h"
#include "rt/textfile.h"

namespace rt {

namespace {

void writeLines(std::span<const std::string_view> lines) {
  for (std::string_view line : lines) {
    writeString(standardOutput, line);
    writeLineEnd(standardOutput);
  }
}

}  // namespace

void answerInfoRequest(std::span<const std::string_view> usageLines, std::string_view version) {
  if (programArgument(2).length != 0) return;
  ShortString first = programArgument(1);
  if (first.view() == "--help") {
    writeLines(usageLines);
  } else if (first.view() == "--version") {
    writeLines({&version, 1});
  } else {
    return;
  }
  // The answer must reach standard output before it counts as given: a
  // failed write (a closed pipe, a full disk) ends with its report instead.
  close(standardOutput);
  halt(0);
}

}  // namespace rt

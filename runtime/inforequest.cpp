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
  halt(0);
}

}  // namespace rt

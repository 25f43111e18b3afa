// --help and --version, for programs whose one argument is a file name.
#pragma once

#include <span>
#include <string_view>

namespace rt {

// When "--help" or "--version" is the only argument, writes the usage lines
// or the version line on standardOutput (each with CR LF) and halts with 0;
// returns otherwise, so that any other argument keeps its meaning.
void answerInfoRequest(std::span<const std::string_view> usageLines, std::string_view version);

}  // namespace rt

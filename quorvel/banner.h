// What quorvel shows about itself: the banner on the console, and the usage
// and version texts for --help and --version.
#pragma once

namespace quorvel {

void writeBanner();

// Shows the usage (--help) or version (--version) text and ends the run with
// 0 when that is the only argument; returns otherwise.
void answerInfoRequest();

}  // namespace quorvel

// What pellucid says about itself: --help and --version.
#pragma once

namespace pellucid {

// Shows the usage (--help) or version (--version) text and ends the run with
// 0 when that is the only argument; returns otherwise.
void answerInfoRequest();

}  // namespace pellucid

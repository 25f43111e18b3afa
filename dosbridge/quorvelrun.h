// Runs quorvel for one request, as the BBS would have run QUORVEL.EXE.
#pragma once

#include <string>

namespace dosbridge {

struct QuorvelRun {
  bool started = false;
  int error = 0;     // errno when it could not be started
  int exitCode = 0;  // 0 to 255; 255 when a signal ended it
  int signal = 0;
};

// Starts `program` (looked up on PATH when it has no "/") with the control
// file as its one argument, in the current directory and with this
// process's environment, and waits for it. Standard input and output are
// /dev/null (the banner has no screen here); standard error is the
// bridge's, so that quorvel's diagnostics reach the same log.
[[nodiscard]] QuorvelRun runQuorvel(const std::string& program, const std::string& controlFile);

}  // namespace dosbridge

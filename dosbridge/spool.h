// Serving the requests in the spool directory, one by one.
#pragma once

#include <csignal>
#include <set>
#include <string>
#include <vector>

namespace dosbridge {

struct Bridge {
  std::string spool;                      // the host directory of the batch file's \BRIDGE
  std::vector<std::string> controlFiles;  // the only control files it runs
  std::string quorvel = "quorvel";
  // Set by a signal: the bridge stops after the request it is serving.
  const volatile std::sig_atomic_t* stop = nullptr;
  // Requests whose trouble the log has told already, so that a request the
  // bridge cannot take is not told about again at every look.
  std::set<std::string> told;
};

// Serves every request in the spool directory: those taken before and not
// answered (the bridge stopped while it served them) first, then the
// waiting ones, oldest first. Each gets its answer, also one that is
// refused, and its request file is removed; nothing else is written.
// False when the directory cannot be read (said on standard error).
bool serveRequests(Bridge& bridge);

}  // namespace dosbridge

// A tmpfs mounted on a directory for the life of the object, for the tests
// of full disks and other file system limits. Mounting needs root; where the
// host does not let the test mount one, mounted() is false and why says so.
// POSIX only.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "bbstest.h"

namespace bbstest {

struct SmallFileSystem {
  fs::path at;
  std::string why;
  // options: the mount's, "size=8k" or "size=64k,nr_inodes=8"; flags: the
  // mount's flags (MS_RDONLY for a read-only file system).
  SmallFileSystem(const fs::path& directory, const std::string& options, unsigned long flags = 0)
      : at(directory) {
    fs::create_directories(at);
    if (geteuid() != 0) {
      why = "needs root to mount a tmpfs";
    } else if (mount("tmpfs", at.c_str(), "tmpfs", flags, options.c_str()) != 0) {
      why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
  }
  bool mounted() const { return why.empty(); }
  ~SmallFileSystem() {
    if (mounted()) umount2(at.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
};

}  // namespace bbstest

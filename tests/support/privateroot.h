// A run whose "/" is the machine's own seen through an overlay, in a mount
// namespace of its own: the program reads what is there, and whatever it
// writes, anywhere, lands in a tmpfs of the test's (written()). For the
// tests of a file directly in the root directory, which must never write
// into the machine's own. Needs root, unshare(1) and overlayfs; where the
// host lacks one, made() is false and why says so. POSIX only.
#pragma once

#include <string>

#include "bbstest.h"
#include "smallfilesystem.h"

namespace bbstest {

struct PrivateRoot {
  SmallFileSystem layer;  // upper/ and work/ of the overlay, root/ where it is mounted
  std::string why;

  explicit PrivateRoot(const fs::path& directory) : layer(directory, "size=16m") {
    why = layer.why;
    if (!made()) return;
    if (!fs::exists(unshare)) {
      why = "no " + unshare;
      return;
    }
    RunResult probe = runProgram("/bin/true", {}, launch());
    if (probe.exitCode != 0) why = "cannot make a private root: " + probe.errors;
  }

  bool made() const { return why.empty(); }

  // What the runs wrote into their "/" and below it.
  fs::path written() const { return layer.at / "upper"; }

  // A run in the private root, started in its "/". The program's own
  // directory is mounted there read-only, for a build tree on another file
  // system than "/"; /proc is a new one (the sanitizers read it). /dev
  // stays an empty directory.
  Launch launch() const {
    static const char script[] =
        "T=$0\n"
        "mkdir -p \"$T/upper\" \"$T/work\" \"$T/root\" || exit 99\n"
        "mount -t overlay overlay -o \"lowerdir=/,upperdir=$T/upper,workdir=$T/work\" "
        "\"$T/root\" || exit 99\n"
        "mount -t proc proc \"$T/root/proc\" || exit 99\n"
        "d=$(dirname \"$1\")\n"
        "mkdir -p \"$T/root$d\" && mount --bind \"$d\" \"$T/root$d\" &&\n"
        "  mount -o remount,bind,ro \"$T/root$d\" || exit 99\n"
        "exec chroot \"$T/root\" \"$@\"\n";
    Launch l;
    l.wrapper = {unshare,   "--mount", "--propagation", "private",        "--",
                 "/bin/sh", "-c",      script,          layer.at.string()};
    return l;
  }

  inline static const std::string unshare = "/usr/bin/unshare";
};

}  // namespace bbstest

// The files a program opens, in order, as strace records them: for the
// tests that a --check reads what a real run reads, in the run's order.
//
// A run's opens are the files it reads or writes in place, in the order of
// its steps. The files it creates (its temporary output) and the
// directories it opens are left out: a check creates nothing, and looks
// names up in its own way. A directory whose listing is what the program
// reads can be named, and its listings count. A failed open counts: a
// missing file that the run tries is one the check must try too.
#pragma once

#ifndef _WIN32
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bbstest.h"

namespace bbstest {

// Why opens cannot be recorded here, for a skip; "" when they can.
inline std::string openTraceUnavailable() {
  if (PROGRAMS_UNDER_WINE) return wineCannot::strace;
  if (underEmulator()) return "under an emulator, strace would record the emulator's own opens";
  if (findProgram("strace").empty()) return "strace is not installed (Debian package strace)";
  return "";
}

namespace opentrace {

// A text of strace -xx, every byte of a name as \xHH, decoded.
inline std::string decoded(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\\' && at + 3 < text.size() && text[at + 1] == 'x') {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(at + 2, 2)), nullptr, 16));
      at += 4;
    } else {
      bytes += text[at++];
    }
  }
  return bytes;
}

// One call of the trace: an open (its path made absolute, against the
// directory of its descriptor, which strace -y shows as <path>, or the
// working directory), or the listing of an open directory.
struct Call {
  enum Kind { none, open, created, openedDirectory, listing } kind = none;
  fs::path path;
  long descriptor = -1;  // the open's result, the listing's descriptor
};

inline Call parsed(std::string_view line, const fs::path& workingDirectory) {
  Call call;
  std::size_t at = line.find("getdents64(");
  if (at != std::string_view::npos) {
    call.kind = Call::listing;
    call.descriptor = std::strtol(std::string(line.substr(at + 11)).c_str(), nullptr, 10);
    return call;
  }
  at = line.find("openat(");
  if (at == std::string_view::npos) at = line.find("open(");
  if (at == std::string_view::npos) return call;
  std::size_t quote = line.find('"', at);
  std::size_t close = quote == std::string_view::npos ? quote : line.find('"', quote + 1);
  if (close == std::string_view::npos) return call;
  fs::path base = workingDirectory;
  std::size_t dir = line.find('<', at);
  if (dir < quote) base = decoded(line.substr(dir + 1, line.find('>', dir) - dir - 1));
  fs::path name = decoded(line.substr(quote + 1, close - quote - 1));
  call.path = (name.is_absolute() ? name : base / name).lexically_normal();
  std::string_view flags = line.substr(close, line.find(')', close) - close);
  call.kind = flags.find("O_CREAT") != std::string_view::npos       ? Call::created
              : flags.find("O_DIRECTORY") != std::string_view::npos ? Call::openedDirectory
                                                                    : Call::open;
  std::size_t result = line.find(") = ", close);
  if (result != std::string_view::npos) {
    call.descriptor = std::strtol(std::string(line.substr(result + 4)).c_str(), nullptr, 10);
  }
  return call;
}

}  // namespace opentrace

struct TracedRun {
  RunResult result;
  // Relative to the root, "/" between the parts; a directory listed ends
  // with "/".
  std::vector<std::string> opened;
};

// Runs a program under strace and records the files under root that it
// opens or tries to open, in order (see above), and the listings of the
// directories in listed, whose entries the program reads (a directory of
// messages) rather than looks a name up in. openTraceUnavailable must be
// "".
inline TracedRun runRecordingOpens(const std::string& program,
                                   const std::vector<std::string>& arguments, RunOptions options,
                                   const fs::path& root, const std::vector<fs::path>& listed = {}) {
  TempDir logDirectory;
  const fs::path log = logDirectory / "opens.log";
  std::vector<std::string> traced = {"-f", "-qq",        "-y", "-xx",
                                     "-s", "4096",       "-e", "trace=?open,openat,getdents64",
                                     "-o", log.string(), "--", program};
  traced.insert(traced.end(), arguments.begin(), arguments.end());
  // A sanitizer build's leak check traces the program itself, which it
  // cannot do under strace.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.extraEnvironment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                     ":detect_leaks=0");
  TracedRun run;
  run.result = runProgram(findProgram("strace"), traced, options);
  const fs::path workingDirectory =
      options.workingDirectory.empty() ? fs::current_path() : options.workingDirectory;
  const fs::path top = fs::weakly_canonical(root);
  std::map<long, fs::path> unlisted;  // directories open and not listed yet
  std::string text = readFile(log);
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    opentrace::Call call =
        opentrace::parsed(std::string_view(text).substr(from, end - from), workingDirectory);
    from = end + 1;
    fs::path opened;
    std::string mark;
    if (call.kind == opentrace::Call::open) {
      opened = call.path;
      unlisted.erase(call.descriptor);
    } else if (call.kind == opentrace::Call::openedDirectory) {
      for (const fs::path& directory : listed) {
        if (fs::weakly_canonical(directory) == fs::weakly_canonical(call.path)) {
          unlisted[call.descriptor] = call.path;
        }
      }
    } else if (call.kind == opentrace::Call::listing && unlisted.count(call.descriptor) != 0) {
      opened = unlisted[call.descriptor];
      mark = "/";
      unlisted.erase(call.descriptor);
    }
    if (opened.empty()) continue;
    fs::path relative = fs::weakly_canonical(opened).lexically_relative(top);
    if (relative.empty() || *relative.begin() == "..") continue;
    run.opened.push_back(relative.generic_string() + mark);
  }
  return run;
}

// "" when every file of run stands in check in the same order (check may
// open more between them); else both lists, marking the first file of run
// that check does not open after the ones before it.
inline std::string notInOrder(const std::vector<std::string>& run,
                              const std::vector<std::string>& check) {
  std::size_t r = 0;
  for (std::size_t c = 0; c < check.size() && r < run.size(); ++c) {
    if (check[c] == run[r]) ++r;
  }
  if (r == run.size()) return "";
  std::string why = "the run's opens (the first one that the check does not follow marked):\n";
  for (std::size_t i = 0; i < run.size(); ++i) {
    why += (i == r ? "  > " : "    ") + run[i] + "\n";
  }
  why += "the check's opens:\n";
  for (const std::string& name : check) why += "    " + name + "\n";
  return why;
}

}  // namespace bbstest
#endif

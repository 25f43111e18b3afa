// Test support on POSIX: temporary directories, environment changes and
// child processes through fork, pipes and poll.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bbstest.h"

extern char** environ;

namespace bbstest {

namespace {

// The machine's own settings file (/etc/bbs-dos-tools.conf) is never read
// by the programs a test starts: a test that wants one names it. Set when
// the test executable starts, so that it holds under every runner (ctest,
// the qemu and wine scripts), unless the runner has set it itself.
[[maybe_unused]] const bool machineSettingsIgnored = [] {
  return setenv("BBS_DOS_TOOLS_CONF", "", 0) == 0;
}();

}  // namespace

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "bbstest-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = templ;
}

std::string makeDeviceNode(const fs::path& node, const std::string& name) {
  std::string machine = "/dev/" + name;
  struct stat s;
  if (::stat(machine.c_str(), &s) != 0 || !S_ISCHR(s.st_mode)) {
    return "no device " + machine + " on this host";
  }
  if (::mknod(node.c_str(), S_IFCHR | 0666, s.st_rdev) != 0) {
    return "mknod " + node.string() + ": " + std::strerror(errno);
  }
  // A file system mounted nodev lets the node be made but not opened.
  int fd = ::open(node.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::string why = "cannot open the device node " + node.string() + ": " + std::strerror(errno);
    ::unlink(node.c_str());
    return why;
  }
  ::close(fd);
  return "";
}

std::string makeSparseFile(const fs::path& file, std::uint64_t size,
                           const std::vector<FilePiece>& pieces) {
  if (static_cast<std::uint64_t>(static_cast<off_t>(size)) != size) {
    return "no file offsets of 64 bits in this build";
  }
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + file.string() + ": " + std::strerror(errno);
  std::string why;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    why = "no file of " + std::to_string(size) + " bytes here: " + std::strerror(errno);
  }
  struct stat s {};
  if (why.empty() &&
      (fstat(fd, &s) != 0 || static_cast<std::uint64_t>(s.st_blocks) * 512 > size / 2)) {
    why = "the file system of " + file.parent_path().string() + " has no sparse files";
  }
  for (const FilePiece& piece : pieces) {
    if (!why.empty()) break;
    ssize_t n =
        pwrite(fd, piece.bytes.data(), piece.bytes.size(), static_cast<off_t>(piece.offset));
    if (n != static_cast<ssize_t>(piece.bytes.size()))
      why = std::string("pwrite: ") + std::strerror(errno);
  }
  ::close(fd);
  if (!why.empty()) ::unlink(file.c_str());
  return why;
}

bool underWine() {
  return false;
}

// The emulator's command, words separated by blanks; empty for a native build.
#ifndef TEST_EMULATOR
#define TEST_EMULATOR ""
#endif

bool underEmulator() {
  return TEST_EMULATOR[0] != '\0';
}

namespace {

// The ELF class, byte order and machine of an executable: 0, 0, 0 for a
// file that is no ELF executable.
struct ElfKind {
  unsigned char elfClass = 0;
  unsigned char byteOrder = 0;
  unsigned char machine[2] = {0, 0};
  bool operator==(const ElfKind&) const = default;
};

ElfKind elfKindOf(const std::string& file) {
  ElfKind kind;
  std::ifstream in(file, std::ios::binary);
  char header[20] = {};
  if (!in.read(header, sizeof header) || std::memcmp(header,
                                                     "\x7f"
                                                     "ELF",
                                                     4) != 0)
    return kind;
  kind.elfClass = static_cast<unsigned char>(header[4]);
  kind.byteOrder = static_cast<unsigned char>(header[5]);
  kind.machine[0] = static_cast<unsigned char>(header[18]);
  kind.machine[1] = static_cast<unsigned char>(header[19]);
  return kind;
}

// A program built for the target is one of the same kind as this test
// executable (which the emulator shows as /proc/self/exe); the build
// machine's own programs (env, python3, crashmail) run as they are.
bool builtForTarget(const std::string& program) {
  static const ElfKind self = elfKindOf("/proc/self/exe");
  ElfKind kind = elfKindOf(program);
  return kind.elfClass != 0 && kind == self;
}

}  // namespace

std::vector<std::string> commandLine(const std::string& program,
                                     const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  if (underEmulator() && builtForTarget(program)) {
    std::istringstream words(TEST_EMULATOR);
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.push_back(program);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

void setEnvironment(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnvironment(const std::string& name) {
  unsetenv(name.c_str());
}

namespace {

void drain(int fd, std::string& into) {
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) into.append(buf, static_cast<std::size_t>(n));
}

// The fault library's settings for the environment, and what a sanitizer
// build's runtime needs beside it: its own library would refuse to come
// after the fault library, and its leak check at exit needs descriptors.
std::vector<std::string> launchEnvironment(const Launch& launch) {
  std::vector<std::string> extra = launch.extraEnvironment;
  std::string asanOptions;
  if (!launch.fault.empty()) {
#ifdef FAULTSHIM_SO
    extra.push_back(std::string("LD_PRELOAD=") + FAULTSHIM_SO);
#else
    throw std::runtime_error("this build has no fault library");
#endif
    asanOptions += ":verify_asan_link_order=0";
    extra.insert(extra.end(), launch.fault.begin(), launch.fault.end());
  }
  if (launch.nofile > 0) asanOptions += ":detect_leaks=0";
  if (!asanOptions.empty()) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    extra.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") + asanOptions);
  }
  return extra;
}

// This process's environment, less the removed names and those the launch
// sets, then the launch's own entries.
std::vector<char*> buildEnvironment(const Launch& launch, std::vector<std::string>& store) {
  std::vector<std::string> extra = launchEnvironment(launch);
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const auto& r : launch.removeEnvironment) drop = drop || r == name;
    for (const auto& x : extra) drop = drop || x.substr(0, x.find('=')) == name;
    if (!drop) store.push_back(entry);
  }
  store.insert(store.end(), extra.begin(), extra.end());
  std::vector<char*> env;
  for (auto& s : store) env.push_back(s.data());
  env.push_back(nullptr);
  return env;
}

// The wrapper, then the program and its arguments; the emulator first for a
// command built for the target.
std::vector<std::string> launchCommand(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const Launch& launch) {
  if (launch.wrapper.empty()) return commandLine(program, arguments);
  std::vector<std::string> rest(launch.wrapper.begin() + 1, launch.wrapper.end());
  rest.push_back(program);
  rest.insert(rest.end(), arguments.begin(), arguments.end());
  return commandLine(launch.wrapper.front(), rest);
}

// In the child, once its standard streams are in place: only those three
// open, the limits, the user, the working directory, the alarm; then the
// program. Exit code 125 when the user cannot be taken, 127 when the
// program cannot be started.
// Everything the child needs, made before the fork: a child of a test
// that runs threads must not allocate.
struct ChildStart {
  std::vector<std::string> argStore, envStore;
  std::vector<char*> argv, env;
  std::vector<gid_t> groups;
};

[[noreturn]] void startChild(const Launch& launch, ChildStart& child) {
  for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  if (launch.nofile > 0) {
    rlimit limit{static_cast<rlim_t>(launch.nofile), static_cast<rlim_t>(launch.nofile)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
  }
  if (launch.fsize >= 0) {
    signal(SIGXFSZ, SIG_IGN);  // kept across exec: the write fails with EFBIG
    rlimit limit{static_cast<rlim_t>(launch.fsize), static_cast<rlim_t>(launch.fsize)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  if (launch.uid >= 0) {
    bool switched = setgroups(child.groups.size(), child.groups.data()) == 0 &&
                    setgid(static_cast<gid_t>(launch.gid)) == 0 &&
                    setuid(static_cast<uid_t>(launch.uid)) == 0;
    if (!switched) _exit(125);
  }
  if (!launch.workingDirectory.empty() && chdir(launch.workingDirectory.c_str()) != 0) _exit(127);
  if (launch.timeout > 0) alarm(static_cast<unsigned>(launch.timeout));  // kept across exec
  execve(child.argv[0], child.argv.data(), child.env.data());
  _exit(127);
}

void prepareChild(const std::string& program, const std::vector<std::string>& arguments,
                  const Launch& launch, ChildStart& child) {
  child.argStore = launchCommand(program, arguments, launch);
  for (auto& a : child.argStore) child.argv.push_back(a.data());
  child.argv.push_back(nullptr);
  child.env = buildEnvironment(launch, child.envStore);
  child.groups.assign(launch.groups.begin(), launch.groups.end());
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const Launch& options) {
  int in[2], out[2], errs[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(errs) != 0) throw std::runtime_error("pipe failed");
  ChildStart child;
  prepareChild(program, arguments, options, child);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!options.inheritInput) dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(errs[1], 2);
    startChild(options, child);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(errs[1]);
  // Feed the input in the background of the poll loop so large inputs work.
  signal(SIGPIPE, SIG_IGN);
  std::size_t fed = 0;
  int inFd = in[1];
  if (options.standardInput.empty()) {
    ::close(inFd);
    inFd = -1;
  } else {
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  RunResult result;
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {errs[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    poll(fds, inFd >= 0 ? 3 : 2, -1);
    if (fds[0].revents != 0) {
      std::size_t before = result.output.size();
      drain(out[0], result.output);
      if (result.output.size() == before) outOpen = false, fds[0].fd = -1;
    }
    if (fds[1].revents != 0) {
      std::size_t before = result.errors.size();
      drain(errs[0], result.errors);
      if (result.errors.size() == before) errOpen = false;
    }
    if (inFd >= 0 && fds[2].revents != 0) {
      ssize_t n =
          write(inFd, options.standardInput.data() + fed, options.standardInput.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      if (n < 0 || fed == options.standardInput.size()) {
        ::close(inFd);
        inFd = -1;
      }
    }
    if (!outOpen) out[0] = -1;
    if (!errOpen) errs[0] = -1;
  }
  if (inFd >= 0) ::close(inFd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

Started start(const std::string& program, const std::vector<std::string>& arguments,
              const Launch& launch) {
  ChildStart child;
  prepareChild(program, arguments, launch, child);
  std::string output = launch.output.empty() ? "/dev/null" : launch.output.string();
  std::string errors = launch.errors.empty() ? "/dev/null" : launch.errors.string();
  int pipeEnds[2] = {-1, -1};
  if (launch.inputPipe) {
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    signal(SIGPIPE, SIG_IGN);  // a write after the program's end fails instead
  }
  Started started;
  started.pid = fork();
  if (started.pid < 0) throw std::runtime_error("fork failed");
  if (started.pid == 0) {
    int in = launch.inputPipe ? pipeEnds[0] : open("/dev/null", O_RDONLY);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = errors == output ? out : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    startChild(launch, child);
  }
  if (launch.inputPipe) {
    ::close(pipeEnds[0]);
    started.input = pipeEnds[1];
  }
  return started;
}

int wait(Started started) {
  int status = 0;
  while (waitpid(static_cast<pid_t>(started.pid), &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string findProgram(const std::string& name) {
  const char* p = std::getenv("PATH");
  std::string dirs = p != nullptr ? p : "/usr/bin:/bin";
  for (std::size_t from = 0; from <= dirs.size();) {
    std::size_t end = dirs.find(':', from);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(from, end - from)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    from = end + 1;
  }
  return "";
}

}  // namespace bbstest

// Starts a program under limits, for the fault tests:
//
//   limitrun [--nofile N] [--fsize BYTES] [--fsize-signal BYTES]
//            [--stdout closed|full=NODE|broken] [--stdin-terminal TEXT]
//            [--timeout SECONDS] program [argument...]
//
// --nofile lowers the number of open files, --fsize the largest file size
// (writes beyond it fail with EFBIG instead of raising SIGXFSZ);
// --fsize-signal sets the same limit with SIGXFSZ left to its default, as
// `ulimit -f` in a shell does. --stdout starts the program with standard
// output closed, on a full device, or on a pipe whose reader has gone; the
// full device is NODE, a node that the test made for itself (the machine's
// own /dev entries are never opened).
// --stdin-terminal gives it a pseudo-terminal as standard input, on which
// TEXT is typed (then end of file, Ctrl-D), while standard output and error
// stay as they are. --timeout ends a program that hangs with SIGALRM. The
// program gets only the three standard streams, whatever the test runner
// left open. Exit code 126 when the program cannot be started.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool setLimit(int resource, const char* value) {
  rlim_t n = std::strtoull(value, nullptr, 10);
  rlimit limit{n, n};
  return setrlimit(resource, &limit) == 0;
}

bool redirectOutput(const char* how) {
  if (std::strcmp(how, "closed") == 0) return close(1) == 0;
  if (std::strncmp(how, "full=", 5) == 0) {
    int fd = open(how + 5, O_WRONLY | O_NOCTTY);
    struct stat s;
    bool device = fd >= 0 && fstat(fd, &s) == 0 && S_ISCHR(s.st_mode);
    return device && dup2(fd, 1) == 1 && close(fd) == 0;
  }
  if (std::strcmp(how, "broken") == 0) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    signal(SIGPIPE, SIG_DFL);  // as a shell leaves it
    return dup2(ends[1], 1) == 1 && close(ends[1]) == 0 && close(ends[0]) == 0;
  }
  return false;
}

// Runs the program on a pseudo-terminal as standard input, types the text
// and an end of file, and ends as the program ended.
[[noreturn]] void runOnTerminal(const char* text, char** program) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(126);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) _exit(126);
  // CR stays CR, as a DOS text needs; lines and Ctrl-D still work as typed.
  termios mode{};
  if (tcgetattr(slave, &mode) == 0) {
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    tcsetattr(slave, TCSANOW, &mode);
  }
  // The timeout is the program's: an alarm does not pass to a child.
  unsigned left = alarm(0);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(left);
    dup2(slave, 0);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    execv(program[0], program);
    _exit(126);
  }
  close(slave);
  // Typed after a pause, as a person would: the program is waiting by then.
  usleep(200 * 1000);
  if (write(master, text, std::strlen(text)) < 0 || write(master, "\x04", 1) < 0) _exit(126);
  // The echo goes to the master; read it away so that the terminal never fills.
  fcntl(master, F_SETFL, O_NONBLOCK);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    char echo[256];
    while (read(master, echo, sizeof echo) > 0) {
    }
    usleep(10 * 1000);
  }
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

}  // namespace

int main(int argc, char** argv) {
  const char* terminalText = nullptr;
  int i = 1;
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    bool ok = true;
    if (std::strcmp(argv[i], "--nofile") == 0) {
      ok = setLimit(RLIMIT_NOFILE, argv[i + 1]);
    } else if (std::strcmp(argv[i], "--fsize") == 0) {
      signal(SIGXFSZ, SIG_IGN);  // kept across exec
      ok = setLimit(RLIMIT_FSIZE, argv[i + 1]);
    } else if (std::strcmp(argv[i], "--fsize-signal") == 0) {
      signal(SIGXFSZ, SIG_DFL);
      ok = setLimit(RLIMIT_FSIZE, argv[i + 1]);
    } else if (std::strcmp(argv[i], "--stdout") == 0) {
      ok = redirectOutput(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--stdin-terminal") == 0) {
      terminalText = argv[i + 1];
    } else if (std::strcmp(argv[i], "--timeout") == 0) {
      alarm(static_cast<unsigned>(std::atoi(argv[i + 1])));  // kept across exec
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "limitrun: cannot apply %s %s\n", argv[i], argv[i + 1]);
      return 126;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr,
                 "usage: limitrun [--nofile N] [--fsize BYTES] [--timeout S] program ...\n");
    return 126;
  }
  if (terminalText != nullptr) runOnTerminal(terminalText, argv + i);
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  execv(argv[i], argv + i);
  std::perror(argv[i]);
  return 126;
}

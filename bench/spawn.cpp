// Runs one program for the benchmark script and prints what it cost:
//
//   benchspawn DIR TIMEOUT PROGRAM [ARGUMENT...]
//
// PROGRAM runs in DIR with standard input, output and error on /dev/null
// (the trees' missing lists get a warning each on standard error), and is
// killed after TIMEOUT seconds. One line goes to standard output: wall
// seconds, CPU seconds (user + system), peak resident set in KB, exit status
// (128 + signal after a signal).
//
// The peak resident set that the kernel reports for a child includes the
// memory of the process it was forked from, so a large parent (the Python
// script) would hide the figure; this small launcher keeps it honest, and
// takes the wall time without the script's own start-up costs in it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

pid_t child = -1;

void killChild(int) {
  if (child > 0) kill(child, SIGKILL);
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: benchspawn DIR TIMEOUT PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  int null = open("/dev/null", O_RDWR);
  if (null < 0 || chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  unsigned timeout = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  double start = now();
  child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[3], argv + 3);
    _exit(127);
  }
  signal(SIGALRM, killChild);
  alarm(timeout);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 2;
    }
  }
  double wall = now() - start;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.9f %.6f %ld %d\n", wall, seconds(usage.ru_utime) + seconds(usage.ru_stime),
              usage.ru_maxrss, code);
  return 0;
}

// Starts a program under limits, for the fault tests:
//
//   limitrun [--nofile N] [--fsize BYTES] [--timeout SECONDS] [--stdout broken|full]
//            program [argument...]
//
// --nofile lowers the number of open files, --fsize the largest file size
// (writes beyond it fail with EFBIG instead of raising SIGXFSZ), --timeout
// ends a program that hangs with SIGALRM. --stdout broken makes standard
// output a pipe whose reading end is already closed, as when the reader of
// a pipeline has gone; --stdout full makes it /dev/full, a full disk. The program gets only the
// three standard streams, whatever the test runner left open. Exit code 126 when the program cannot
// be started.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool redirectStandardOutput(const char* how) {
  if (std::strcmp(how, "full") == 0) {
    int fd = open("/dev/full", O_WRONLY);
    bool ok = fd >= 0 && dup2(fd, 1) == 1;
    if (fd > 1) close(fd);
    return ok;
  }
  if (std::strcmp(how, "broken") != 0) return false;
  int ends[2];
  if (pipe(ends) != 0) return false;
  close(ends[0]);
  bool ok = dup2(ends[1], 1) == 1;
  close(ends[1]);
  return ok;
}

bool setLimit(int resource, const char* value) {
  rlim_t n = std::strtoull(value, nullptr, 10);
  rlimit limit{n, n};
  return setrlimit(resource, &limit) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    bool ok = true;
    if (std::strcmp(argv[i], "--nofile") == 0) {
      ok = setLimit(RLIMIT_NOFILE, argv[i + 1]);
    } else if (std::strcmp(argv[i], "--fsize") == 0) {
      signal(SIGXFSZ, SIG_IGN);  // kept across exec
      ok = setLimit(RLIMIT_FSIZE, argv[i + 1]);
    } else if (std::strcmp(argv[i], "--stdout") == 0) {
      ok = redirectStandardOutput(argv[i + 1]);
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
    std::fprintf(
        stderr,
        "usage: limitrun [--nofile N] [--fsize BYTES] [--timeout S] [--stdout broken|full] "
        "program ...\n");
    return 126;
  }
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  execv(argv[i], argv + i);
  std::perror(argv[i]);
  return 126;
}

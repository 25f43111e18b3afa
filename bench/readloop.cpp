// The second floor of the quorvel workloads: the least any implementation
// must do, which is to open each list, bring its bytes into memory once
// through one 64 KB buffer, and close it. Unlike cat it writes nothing and
// allocates nothing per file.
//
//   readloop FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

char buffer[64 * 1024];

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::perror(argv[i]);
      return 1;
    }
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
    }
    if (n < 0) {
      std::perror(argv[i]);
      return 1;
    }
    close(fd);
  }
  return 0;
}

// The second floor of the pellucid workloads: the least any implementation
// must do to learn which message numbers are taken, which is to read every
// name of the netmail directory once. It reads the directory through
// opendir and readdir and looks at nothing else. (pellucid opens the
// directory the same way and takes the names with getdents64 into a buffer
// of its own: the same work in the kernel, less for each name after it.)
//
//   dirloop DIRECTORY
#include <dirent.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dirloop DIRECTORY\n");
    return 2;
  }
  DIR* dir = opendir(argv[1]);
  if (dir == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  errno = 0;
  while (readdir(dir) != nullptr) {
  }
  int error = errno;
  closedir(dir);
  if (error != 0) {
    errno = error;
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}

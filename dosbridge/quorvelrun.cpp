/*
 * Runs one program with the control file as its only argument and blocks until it ends. The
 * QuorvelRun tells a failed start (error set, started false) from a run that ended by exit code or
 * by signal.
 */
#include "quorvelrun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace dosbridge {

QuorvelRun runQuorvel(const std::string& program, const std::string& controlFile) {
  QuorvelRun run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Input reads as empty and standard output is dropped; standard error stays the bridge's own.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The child starts with the signals at their defaults, whatever the
  // bridge catches or ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // The argument array needs writable char pointers, hence the copies.
  std::string name = program;
  std::string argument = controlFile;
  char* arguments[] = {name.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, program.c_str(), &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    run.error = failed;
    return run;
  }
  run.started = true;
  int status = 0;
  // A stop signal caught by the bridge can interrupt the wait; it resumes, so the child is still
  // reaped.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      run.error = errno;
      run.exitCode = 255;
      return run;
    }
  }
  if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  } else {
    // A child killed by signal 9 gives signal 9 and exit code 255.
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.exitCode = 255;
  }
  return run;
}

}  // namespace dosbridge

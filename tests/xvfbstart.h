// A private Xvfb for the X11 tests and the benchmarks that measure on a
// real X server: started on a free display number (Xvfb picks it and
// reports it through -displayfd), it goes with the process that started it,
// also when that process dies without stopping it.
#ifndef TESTS_XVFBSTART_H
#define TESTS_XVFBSTART_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace xvfb {

// The Xvfb program, empty when it is not installed.
inline std::string find() {
  for (const char *dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    std::string p = std::string(dir) + "/Xvfb";
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

// Starts the server with one screen ("640x480x24"): its display name
// (":N"), empty when it is not installed or did not come up; *pid is the
// server's process (-1 when none was left running).
inline std::string start(const char *screen, pid_t *pid) {
  *pid = -1;
  const std::string program = find();
  int fds[2];
  if (program.empty() || pipe(fds) != 0) return "";
  *pid = fork();
  if (*pid < 0) return "";
  if (*pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    const std::string fd = std::to_string(fds[1]);
    execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
          static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

inline void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
}

}  // namespace xvfb

#endif

// ShellExecuteA over xdg-open: the desktop's own way to open a document or
// an address with the user's preferred program. The program is started as a
// grandchild whose parent ends at once and is reaped here, so the caller
// neither waits for the program nor is left with a zombie to reap.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/plat.h"
#include "platform/shellapi.h"

namespace {

bool is_open_operation(const char *operation) {
  if (operation == nullptr || *operation == '\0') return true;
  return strcasecmp(operation, "open") == 0;
}

// The first executable regular file named xdg-open along PATH; an empty
// element of PATH is the current directory. The result is absolute: the
// program starts in the directory the caller names, where a relative name
// would miss it or name another file.
std::string find_xdg_open() {
  const char *path = std::getenv("PATH");
  if (path == nullptr) return {};
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
  std::string list(path);
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    if (dir.empty()) dir = ".";
    if (dir[0] != '/') {
      if (cwd[0] == '\0') {
        start = end + 1;
        continue;
      }
      dir = std::string(cwd) + "/" + dir;
    }
    std::string candidate = dir + "/xdg-open";
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

// Only calls that are safe between fork and exec run in the children.
[[noreturn]] void run_grandchild(const char *program, char *const argv[], const char *dir) {
  if (dir != nullptr && ::chdir(dir) != 0) _exit(127);
  // The caller's descriptors (its display connection among them) are not
  // the opened program's business.
  if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0)
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  ::execv(program, argv);
  _exit(127);
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR directory, INT) {
  auto result = [](intptr_t value) { return reinterpret_cast<HINSTANCE>(value); };
  if (file == nullptr || *file == '\0') return result(SE_ERR_FNF);
  if (!is_open_operation(operation)) return result(SE_ERR_NOASSOC);
  std::string program = find_xdg_open();
  if (program.empty()) {
    std::fprintf(stderr, "ShellExecuteA: no xdg-open on the path to open %s\n", file);
    std::fflush(stderr);
    return result(SE_ERR_NOASSOC);
  }
  std::string target = file[0] == '-' ? std::string("./") + file : std::string(file);
  std::string dir;
  if (directory != nullptr && *directory != '\0') {
    dir = directory;
    for (char &c : dir)
      if (c == '\\') c = '/';
  }
  char name[] = "xdg-open";
  char *argv[] = {name, target.data(), nullptr};

  pid_t child = ::fork();
  if (child < 0) return result(SE_ERR_OOM);
  if (child == 0) {
    pid_t grandchild = ::fork();
    if (grandchild == 0) run_grandchild(program.c_str(), argv, dir.empty() ? nullptr : dir.c_str());
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return result(SE_ERR_OOM);
  return result(42);
}

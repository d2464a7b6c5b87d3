// Whole-file replacement for the writers of icon archives and persistence
// images: a temporary file in the target's folder (so the rename stays on
// one file system), created exclusively with the permissions an ordinary
// fopen would give, written, flushed to disk and renamed into place.
#include "pontal/draw/uifilesave.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/plat.h"

namespace {

std::atomic<unsigned> g_tempSerial{0};

bool WriteAll(int fd, const unsigned char *bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool UIP_ReplaceFileWhole(const char *path, const void *data, size_t size) {
  if (path == nullptr || (data == nullptr && size > 0)) return false;
  char native[4096];
  if (plat_native_path(path, native, sizeof native) == nullptr || native[0] == '\0') return false;
  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = std::string(native) + ".~" + std::to_string(::getpid()) + "." + std::to_string(g_tempSerial++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, static_cast<const unsigned char *>(data), size) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), native) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

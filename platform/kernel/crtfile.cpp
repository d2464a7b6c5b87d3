// The runtime's file calls under the names the toolkit is written against,
// over the C library: path separators are mapped from "\" to "/" at this one
// place, so the toolkit keeps its paths as the system it was written for
// spells them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/crt.h"
#include "platform/plat.h"

namespace {

std::string mapped(const char *path) {
  std::string out(path);
  for (char &c : out)
    if (c == '\\') c = '/';
  return out;
}

}  // namespace

char *plat_native_path(const char *path, char *out, size_t size) {
  if (path == nullptr || out == nullptr || size == 0) return nullptr;
  size_t length = std::strlen(path);
  if (length + 1 > size) {
    out[0] = '\0';
    return nullptr;
  }
  for (size_t i = 0; i <= length; ++i) out[i] = path[i] == '\\' ? '/' : path[i];
  return out;
}

FILE *plat_fopen(const char *path, const char *mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  std::string m;
  for (const char *p = mode; *p != '\0'; ++p)
    if (*p != 't') m += *p;
  return std::fopen(mapped(path).c_str(), m.c_str());
}

int _stat(const char *path, struct _stat *buffer) {
  if (path == nullptr || buffer == nullptr) return -1;
  std::string native = mapped(path);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return -1;
  std::memset(buffer, 0, sizeof *buffer);
  uint16_t mode = S_ISDIR(st.st_mode) ? _S_IFDIR : (S_ISREG(st.st_mode) ? _S_IFREG : 0);
  if (::access(native.c_str(), R_OK) == 0) mode |= _S_IREAD;
  if (::access(native.c_str(), W_OK) == 0) mode |= _S_IWRITE;
  if (::access(native.c_str(), X_OK) == 0) mode |= _S_IEXEC;
  buffer->st_dev = static_cast<uint32_t>(st.st_dev);
  buffer->st_ino = static_cast<uint16_t>(st.st_ino);
  buffer->st_mode = mode;
  buffer->st_nlink = static_cast<int16_t>(st.st_nlink);
  buffer->st_size = static_cast<int64_t>(st.st_size);
  return 0;
}

// File tests of the native back end over the runtime's _stat; the other
// small services of this unit (screen size, backups, fonts) join them here.
#include "pontal/win32/w32util.h"

#include "platform/crt.h"

namespace {

int32_t has_mode_bit(const char *path, uint16_t bit) {
  struct _stat st;
  if (path == nullptr || _stat(path, &st) != 0) return 0;
  return (st.st_mode & bit) != 0 ? 1 : 0;
}

}  // namespace

int32_t UIP_win32_IsFileReadable(const char *path) { return has_mode_bit(path, _S_IREAD); }

int32_t UIP_win32_IsFileWritable(const char *path) { return has_mode_bit(path, _S_IWRITE); }

int32_t UIP_win32_IsDirectory(const char *path) { return has_mode_bit(path, _S_IFDIR); }

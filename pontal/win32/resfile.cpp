// Image resource files. The image-file reader is not built yet, so no file
// can be loaded: every load registers nothing and reports -1, as for a file
// that does not exist, a free finds nothing to release, and no image is
// found by name. The icon size mode is kept already, so that callers can
// set it around a look-up and restore it.
#include "pontal/win32/resfile.h"

namespace {
int32_t g_iconSize = 32;
}  // namespace

int32_t UIP_win32_load_resource_file(const char *path) {
  (void)path;
  return -1;
}

int32_t UIP_win32_free_resource_file(const char *path) {
  (void)path;
  return 0;
}

HANDLE UIP_win32_load_resource(const char *name, int32_t kind, int32_t librariesOnly) {
  (void)name;
  (void)kind;
  (void)librariesOnly;
  return nullptr;
}

int32_t UIP_win32_SetIconSize(int32_t size) {
  const int32_t previous = g_iconSize;
  g_iconSize = size < 24 ? 16 : size < 32 ? 24 : 32;
  return previous;
}

HCURSOR UIP_load_cursor_by_name(const char *) { return nullptr; }

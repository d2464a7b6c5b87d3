// Image resource files. The image-file reader is not built yet, so no file
// can be loaded: every load registers nothing and reports -1, as for a file
// that does not exist, and a free finds nothing to release.
#include "pontal/win32/resfile.h"

int32_t UIP_win32_load_resource_file(const char *path) {
  (void)path;
  return -1;
}

int32_t UIP_win32_free_resource_file(const char *path) {
  (void)path;
  return 0;
}

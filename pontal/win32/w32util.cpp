// File tests of the native back end over the runtime's _stat; the other
// small services of this unit (screen size, backups, fonts) join them here.
#include "pontal/win32/w32util.h"

#include <cstdio>
#include <string>

#include "platform/crt.h"
#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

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

int32_t UIP_win32_BackupFile(const char *path) {
  if (path == nullptr) return -1;
  FILE *in = plat_fopen(path, "rb");
  if (in == nullptr) return -1;
  std::string backup = std::string(path) + "~";
  FILE *out = plat_fopen(backup.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return -1;
  }
  char chunk[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) ok = ok && std::fwrite(chunk, 1, n, out) == n;
  std::fclose(in);
  ok = std::fclose(out) == 0 && ok;
  return ok ? 0 : -1;
}

// The desktop's size in pixels: the device capabilities of the desktop
// window's device context, which is released again.
int32_t UIP_win32_GetScreenSize(int32_t *width, int32_t *height) {
  if (width == nullptr || height == nullptr) return -1;
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  *width = GetDeviceCaps(dc, HORZRES);
  *height = GetDeviceCaps(dc, VERTRES);
  ReleaseDC(desktop, dc);
  return 0;
}

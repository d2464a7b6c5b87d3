// Small services of the native back end: the OS family, file tests and
// backups, the screen size and menu metrics, mnemonic marks, the hidden
// timer window of quick help, and the interface's small helpers.
//
// File tests ask the process's own rights (access), since a file's owner
// bits say nothing about what this process may do with it.
#include "pontal/win32/w32util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/plat.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace {

// The path as this system names it, or empty when it cannot be mapped.
std::string native(const char *path) {
  if (path == nullptr) return {};
  std::string out(std::strlen(path) + 1, '\0');
  if (plat_native_path(path, out.data(), out.size()) == nullptr) return {};
  out.resize(std::strlen(out.c_str()));
  return out;
}

int32_t may(const char *path, int mode) {
  const std::string p = native(path);
  struct stat st;
  if (p.empty() || ::stat(p.c_str(), &st) != 0) return 0;
  return ::access(p.c_str(), mode) == 0 ? 1 : 0;
}

HWND g_timerWindow;
void (*g_timerCallback)(uint32_t);

LRESULT CALLBACK timer_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    if (g_timerCallback != nullptr) g_timerCallback(static_cast<uint32_t>(wParam));
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

char *g_copy;

}  // namespace

int32_t UIP_win32_GetOS(void) {
  static const int32_t family = [] {
    const DWORD v = GetVersion();
    const DWORD major = v & 0xFF;
    if ((v & 0x80000000u) == 0) return major >= 4 ? UIP_OS_NT4 : UIP_OS_NT3;
    return major >= 4 ? UIP_OS_WIN95 : UIP_OS_WIN32S;
  }();
  return family;
}

int32_t UIP_win32_IsFileReadable(const char *path) { return may(path, R_OK); }

int32_t UIP_win32_IsFileWritable(const char *path) { return may(path, W_OK); }

int32_t UIP_win32_IsDirectory(const char *path) {
  const std::string p = native(path);
  struct stat st;
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int32_t UIP_win32_BackupFile(const char *path) {
  if (path == nullptr) return -1;
  // The name first: nothing is open yet should making it run out of memory.
  const std::string backup = std::string(path) + "~";
  FILE *in = plat_fopen(path, "rb");
  if (in == nullptr) return -1;
  FILE *out = plat_fopen(backup.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return -1;
  }
  char chunk[65536];
  size_t n;
  bool ok = true;
  while (ok && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0) ok = std::fwrite(chunk, 1, n, out) == n;
  ok = ok && std::ferror(in) == 0;
  std::fclose(in);
  ok = std::fclose(out) == 0 && ok;
  if (ok) return 0;
  // A backup that is not whole is no backup: leave none behind.
  const std::string p = native(backup.c_str());
  if (!p.empty()) std::remove(p.c_str());
  return -1;
}

int32_t UIP_win32_GetScreenSize(int32_t *width, int32_t *height) {
  if (width == nullptr || height == nullptr) return -1;
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  *width = GetDeviceCaps(dc, HORZRES);
  *height = GetDeviceCaps(dc, VERTRES);
  ReleaseDC(desktop, dc);
  return 0;
}

int32_t UIP_win32_GetMenuItemHeight(HMENU) {
  LOGFONTA lf{};
  GetObjectA(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  return lf.lfHeight + 2;
}

void UIP_win32_StripMnemonic(char *label) {
  if (label == nullptr) return;
  char *paren = std::strstr(label, "(&");
  if (paren != nullptr && paren[2] != '\0' && paren[3] == ')') {
    std::memmove(paren, paren + 4, std::strlen(paren + 4) + 1);
    return;
  }
  char *amp = std::strchr(label, '&');
  if (amp != nullptr) std::memmove(amp, amp + 1, std::strlen(amp + 1) + 1);
}

char UIP_win32_GetMnemonicChar(const char *label) {
  if (label == nullptr) return 0;
  const char *paren = std::strstr(label, "(&");
  if (paren != nullptr && paren[2] != '\0' && paren[3] == ')') return paren[2];
  const char *amp = std::strchr(label, '&');
  return amp != nullptr ? amp[1] : 0;
}

HWND UIP_win32_GetParentOrSelf(HWND window) {
  HWND parent = GetParent(window);
  return parent != nullptr ? parent : window;
}

int32_t UIP_win32_StartTimer(void (*callback)(uint32_t id), uint32_t id, uint32_t milliseconds) {
  if (g_timerWindow == nullptr) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = timer_proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "UIP_TimerTemplate";
      registered = RegisterClassA(&wc) != 0;
    }
    g_timerWindow = CreateWindowExA(0, "UIP_TimerTemplate", "", 0, 0, 0, 25, 25, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
    if (g_timerWindow == nullptr) return -1;
  }
  g_timerCallback = callback;
  SetTimer(g_timerWindow, id, milliseconds, nullptr);
  return 0;
}

int32_t UIP_win32_StopTimer(uint32_t id) {
  if (g_timerWindow == nullptr) return -1;
  KillTimer(g_timerWindow, id);
  return 0;
}

uint32_t UIP_win32_Identity(uint32_t value) { return value; }

int32_t UIP_win32_Free(void *block) {
  if (block == nullptr) return -1;
  std::free(block);
  return 0;
}

int32_t UIP_win32_StrLen(const char *text) { return text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0; }

char *UIP_win32_CopyString(const char *text) {
  std::free(g_copy);
  g_copy = text != nullptr ? strdup(text) : nullptr;
  return g_copy;
}

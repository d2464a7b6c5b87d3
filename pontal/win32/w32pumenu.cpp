// Pull-up menu bars. Until their window class is built no window is a bar.
#include "pontal/win32/w32pumenu.h"

int32_t UIP_win32_PullupUpdateActive(HWND, int32_t) { return -1; }

int32_t UIP_win32_PullupSetMenu(HWND, int32_t, int32_t, int32_t, const char *) { return -1; }

int32_t UIP_win32_PullupSetActive(HWND, int32_t, int32_t, int32_t) { return -1; }

HMenuItem *UIP_win32_GetPullupPullDownView(HWND) { return nullptr; }

void UIP_win32_SetPullupPullDownView(HWND, HMenuItem *) {}

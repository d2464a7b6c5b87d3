// Splitters. No splitter window exists before the splitter class is built,
// so a moved or sized window has no splitter to tell.
#include "pontal/win32/w32split.h"

void UIP_win32_SplitterPaneChanged(HWND) {}

int32_t UIP_win32_SplitterAdd(HWND, HWND, uint32_t) { return -1; }

void UIP_win32_SplitterMarkPane(HWND, int32_t) {}

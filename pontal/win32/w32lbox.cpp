// The toolkit-drawn list box. Until its window class is built no record
// carries a list-box extension, so a list box has no rows and nothing to
// paint.
#include "pontal/win32/w32lbox.h"

int32_t UIP_win32_LBoxUsedRows(WinInfo *) { return 0; }

int32_t UIP_win32_LBoxUpdate(WinInfo *) { return 0; }

void UIP_win32_LBoxSetUserFlags(HWND, uint32_t) {}

int32_t UIP_win32_LBoxGetViewRange(HWND, int32_t *) { return 0; }

int32_t UIP_win32_LBoxGetTotalViewRange(HWND, int32_t *) { return 0; }

void UIP_win32_LBoxSetRedraw(WinInfo *, int32_t) {}

int32_t UIP_win32_LBoxSetCellPen(HWND, int32_t) { return -1; }

int32_t UIP_win32_LBoxSetSelection(HWND, uint32_t) { return -1; }

void UIP_win32_LBoxGoTo(WinInfo *, int32_t, int32_t) {}

int32_t UIP_win32_LBoxCurRow(WinInfo *) { return 0; }

int32_t UIP_win32_LBoxCurCol(WinInfo *) { return 0; }

void UIP_win32_LBoxGetText(WinInfo *, int32_t, int32_t, char **text) {
  if (text != nullptr) *text = nullptr;
}

void UIP_win32_LBoxClientData(WinInfo *, int32_t, int32_t, uintptr_t *) {}

int32_t UIP_win32_GetInPlaceCallback(WinInfo *info, UIP_LBoxEditCallback *callback, uintptr_t *) {
  return info == nullptr || callback == nullptr ? -1 : 0;
}

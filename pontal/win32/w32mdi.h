// MDI clients: the windows that hold MDI children, made for the first MDI
// child of a window or for a scrolled panel that holds windows. Their
// subclass procedure, the registry the MDI accelerators search, the MDI
// state (1 normal, 2 maximised: the `flags` byte of the client's record),
// tile, cascade and icon arrangement, and the restore rectangles of
// maximised windows.
#ifndef PONTAL_WIN32_W32MDI_H
#define PONTAL_WIN32_W32MDI_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"

struct tagMSG;
struct WinInfo;

enum { UIP_MDI_NORMAL = 1, UIP_MDI_MAXIMIZED = 2 };

// One registered MDI client; the list is kept in creation order.
struct MDIClientEntry {
  HWND client;
  struct WinInfo *info;
  struct MDIClientEntry *next;
};

PONTAL_BEGIN_DECLS
// An MDI client in parent, shown; options bit 4 gives it a vertical, bit 1
// a horizontal scroll bar. A client of zero geometry fills its frame and
// takes the frame's look; one with a geometry keeps it. 0 on failure.
PONTAL_API HWND UIP_win32_CreateMDIClient(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                          int32_t width, int32_t height, NfyProc hook, const char *title,
                                          uint32_t options, int32_t ignored);
PONTAL_API LRESULT CALLBACK UIP_win32_MDIClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// 0, or -1 when already registered or without memory.
PONTAL_API int32_t UIP_win32_MDIRegister(HWND client, struct WinInfo *info);
// 0, or -1 when not registered.
PONTAL_API int32_t UIP_win32_MDIUnregister(HWND client);
PONTAL_API struct WinInfo *UIP_win32_MDIFindClient(HWND client);
// The MDI system keys (TranslateMDISysAccel) of the first registered client
// whose owner window is the message's window or an ancestor of it: nonzero
// when taken, 0 when no client qualifies.
PONTAL_API int32_t UIP_win32_MDITranslateAccel(struct tagMSG *message);
// The state, brought up to date from the active child: 0, or -1 for a null
// argument or a window that is no MDI client.
PONTAL_API int32_t UIP_win32_MDIGetState(HWND client, uint32_t *state);
// Maximises (2) or restores (1) the active child when the state differs;
// without one only stores the state. 0 or -1 as above.
PONTAL_API int32_t UIP_win32_MDISetState(HWND client, uint32_t state);
// Of an MDI client, or of a window with one: 0, or -1 otherwise.
PONTAL_API int32_t UIP_win32_MDITile(HWND window);
PONTAL_API int32_t UIP_win32_MDICascade(HWND window);
PONTAL_API int32_t UIP_win32_MDIArrangeIcons(HWND window);
// Tiles (tile 1) or cascades the client's children, giving caption-less
// children a dialog frame for the arrangement.
PONTAL_API void UIP_win32_MDIArrangeWithFrames(HWND client, int32_t tile);
// The box a window has when neither maximised nor minimised: its resize
// box now, else the placement's normal rectangle. 0, or -1.
PONTAL_API int32_t UIP_win32_GetRestoreRectangle(HWND window, int32_t *rect);
PONTAL_API int32_t UIP_win32_SetRestoreRectangle(HWND window, const int32_t *rect);
// A maximised window (or MDI child waiting to show maximised) keeps rect
// for its restore: 0. 1 when the caller must set the resize box itself
// (also for a window without window record).
PONTAL_API int32_t UIP_win32_SetZoomedResBox(HWND window, const int32_t *rect);
PONTAL_END_DECLS

#endif

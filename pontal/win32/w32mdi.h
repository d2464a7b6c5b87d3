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
#include "pontal/uiwin32.h"

struct tagMSG;
struct WinInfo;

enum { UIP_MDI_NORMAL = 1, UIP_MDI_MAXIMIZED = 2 };

// One registered MDI client; the list is kept in creation order.
struct MDIClientEntry {
  HWND client;
  struct WinInfo *info;
  struct MDIClientEntry *next;
};

#endif

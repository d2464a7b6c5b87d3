/* The modality stack of the native back end: while a modal window, dialog
 * or message box is up, every other visible and enabled top-level or owned
 * window of the application (and every floating toolbar) is disabled; when
 * it goes away exactly those windows are enabled again and the window that
 * was active before is activated. Levels nest, each remembering what it
 * disabled. (The event loop's own stack of modal window ids is another
 * structure.) */
#ifndef PONTAL_WIN32_W32MODAL_H
#define PONTAL_WIN32_W32MODAL_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

enum { UIP_MODAL_MAX_DISABLED = 512 };

/* One level, outermost first. */
struct ModalLevel {
  HWND modal;                               /* null for a dialog or message box */
  HWND reactivate;                          /* activated when the level is popped */
  HWND disabled[UIP_MODAL_MAX_DISABLED];    /* what this level disabled */
  int32_t count;
  struct ModalLevel *next;                  /* the next inner level */
};

#endif

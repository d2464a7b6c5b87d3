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

enum { UIP_MODAL_MAX_DISABLED = 512 };

/* One level, outermost first. */
struct ModalLevel {
  HWND modal;                               /* null for a dialog or message box */
  HWND reactivate;                          /* activated when the level is popped */
  HWND disabled[UIP_MODAL_MAX_DISABLED];    /* what this level disabled */
  int32_t count;
  struct ModalLevel *next;                  /* the next inner level */
};

PONTAL_BEGIN_DECLS
/* Pushes a level for modal (null: a dialog or message box, whose windows
 * are found from reactivate's entity): 0, or -1 when modal already has a
 * level, neither window has a record, memory runs out or more than 512
 * windows would be disabled (nothing changes then). */
PONTAL_API int32_t UIP_win32_PushModal(HWND modal, HWND reactivate);
/* Pops modal's level and every level inside it, innermost first: 0, or -1
 * when no level has that window. A null window pops the innermost level
 * pushed without one. */
PONTAL_API int32_t UIP_win32_PopModal(HWND modal);
/* The innermost level's modal window; 0 without levels or window. */
PONTAL_API HWND UIP_win32_GetModalWindow(void);
/* 1 for a window record created modal, else 0. */
PONTAL_API int32_t UIP_win32_IsModalWindow(HWND window);
/* 1 while a level keeps the window disabled, else 0. */
PONTAL_API int32_t UIP_win32_IsModalDisabled(HWND window);
PONTAL_END_DECLS

#endif

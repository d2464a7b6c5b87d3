/* The pull-up menu interface: create a pull-up menu bar in place of a
 * placeholder, set and read its two item lists, attach and detach the
 * menus of its second-list entries, set current choices, choose the menu
 * source of its pull-down view, and lay it out and repaint it. Every change
 * is stored in the bar's record first and then handed to the native bar
 * when there is one, which is laid out and repainted at once unless the
 * bar's deferred-update flag is set. Usable from C and C++; environment 1.
 *
 * Bar ids outside 1 .. highest slot record error 2 and give -1; an id in
 * range without a record gives 0 and changes nothing. A list item is four
 * words {x, y, w, h}; each list holds at most 31 items. */
#ifndef PONTAL_UIPULLUP_H
#define PONTAL_UIPULLUP_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* The new bar's id, or -1 (placeholder -1 or without record). */
PONTAL_API int32_t UI_uiapi_CreatePullupMenu(int32_t placeholder, int32_t source, int32_t count1,
                                             const uint32_t (*items1)[4], int32_t count2,
                                             const uint32_t (*items2)[4]);
PONTAL_API int32_t UI_uiapi_SetPullupDimension(int32_t bar, int32_t count1, const uint32_t (*items1)[4],
                                               int32_t count2, const uint32_t (*items2)[4]);
/* The counts and the addresses of the record's lists (valid while the bar
 * exists), each where a pointer is given. */
PONTAL_API int32_t UI_uiapi_GetPullupDimension(int32_t bar, int32_t *count1, uint32_t (**items1)[4],
                                               int32_t *count2, uint32_t (**items2)[4]);
/* Place 0 appends after the entries in use; a full bar takes no more. */
PONTAL_API int32_t UI_uiapi_PullupAddMenu(int32_t bar, int32_t place, int32_t index, int32_t menu, int32_t choice,
                                          const char *label);
PONTAL_API int32_t UI_uiapi_PullupDeleteMenu(int32_t bar, int32_t place, int32_t index);
/* The label is copied into buffer (of size bytes, always terminated). */
PONTAL_API int32_t UI_uiapi_PullupGetMenu(int32_t bar, int32_t index, int32_t *menu, int32_t *choice, char *buffer,
                                          int32_t size);
PONTAL_API int32_t UI_uiapi_PullupSetActive(int32_t bar, int32_t index, int32_t item, const char *label);
PONTAL_API int32_t UI_uiapi_PullupGetCurrentChild(int32_t bar, int32_t item);
PONTAL_API int32_t UI_uiapi_SetPullupPullDownView(int32_t bar, int32_t source);
PONTAL_API int32_t UI_uiapi_UpdatePullup(int32_t bar);
PONTAL_END_DECLS

#endif

/* Splitters made at run time: a splitter joins two panes of one parent with
 * a bar the user drags; panes can be added to either side and removed.
 * Usable from C and C++.
 *
 * The functions work on environment 1 and record no errors: every refusal
 * is the result -1 (also for ids beyond the database). */
#ifndef PONTAL_UISPLIT_H
#define PONTAL_UISPLIT_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* A splitter between two panes of one parent, looking like the second
 * (its window, parent, box, name and standard look), with a bar of
 * thickness pixels; value is a single-precision float's bits whose whole
 * part is the drag grid; flags bit 0 set puts the panes side by side. It
 * is generated at once when the first pane has its native window. The new
 * splitter's id, or -1. */
PONTAL_API int32_t UI_uiapi_CreateSplitter(int32_t first, int32_t second, uint32_t thickness, uint32_t value,
                                           uint32_t flags);
/* Puts a pane on the first (flags 8) or second (16) side after taking it
 * off both; other flags only take it off. 0, -1 for a bad splitter. */
PONTAL_API int32_t UI_uiapi_SplitterAdd(int32_t splitter, int32_t pane, uint32_t flags);
/* Takes a pane off both sides (nothing when absent): 0, -1 for a bad
 * splitter. */
PONTAL_API int32_t UI_uiapi_SplitterRemove(int32_t splitter, int32_t pane);
PONTAL_END_DECLS

#endif

/* The toolbar interface: create a toolbar at run time from a description,
 * read and change the description, insert, move and delete buttons, reset a
 * customised toolbar to its defined buttons, find its parent, and switch
 * the process-wide customisation (edit) mode, which nests. Usable from C
 * and C++; environment 1. Nothing here records an error: a toolbar id of -1
 * or without record gives -1. */
#ifndef PONTAL_UITBAR_H
#define PONTAL_UITBAR_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uihmenu.h"

PONTAL_BEGIN_DECLS

/* A toolbar's description. style: 4 the toolbar floats and starts hidden;
 * 0x1000 customisable; 0x800 locked buttons (reset refused); 0x10000000
 * one level of cascaded buttons flattened into the top level (a palette);
 * the other bits as the native toolbar reads them. buttonHeight and
 * buttonWidth are the two layout words. */
typedef struct ToolbarData {
  uint32_t style;
  const char *name;
  uint32_t buttonHeight;
  uint32_t buttonWidth;
  HMenuItem *tree;
} ToolbarData;

/* The new toolbar's id (parent an object or a dock server), or -1. The
 * tree is copied. */
PONTAL_API int32_t UI_uiapi_CreateToolbar(int32_t parent, int16_t x, int16_t y, int16_t width, int16_t height,
                                          const ToolbarData *data);
/* Box (live when generated) and description; data->tree is the record's
 * own tree, which the caller must not free. 0 or -1. */
PONTAL_API int32_t UI_uiapi_GetToolbarData(int32_t toolbar, int16_t *x, int16_t *y, int16_t *width,
                                           int16_t *height, ToolbarData *data);
/* Stores box and description; with apply the tree is replaced by a copy of
 * data->tree and a generated toolbar is made anew. 0 or -1. */
PONTAL_API int32_t UI_uiapi_SetToolbarData(int32_t toolbar, int16_t x, int16_t y, int16_t width, int16_t height,
                                           const ToolbarData *data, int32_t apply);
/* Button edits at a screen point and the rectangle {x, y, width, height}
 * of the button showing an item: the native result, -1. */
PONTAL_API int32_t UI_uiapi_InsertToolbarItem(int32_t toolbar, int32_t x, int32_t y, const HMenuItem *item);
PONTAL_API int32_t UI_uiapi_ReorderToolbarItem(int32_t toolbar, int32_t x, int32_t y, HMenuItem *item);
PONTAL_API int32_t UI_uiapi_GetToolbarItemRect(int32_t toolbar, HMenuItem *item, int32_t *rect);
PONTAL_API int32_t UI_uiapi_DeleteToolbarItem(int32_t toolbar, HMenuItem *item);
/* Restores the defined buttons of a customisable toolbar. 0 or -1. */
PONTAL_API int32_t UI_uiapi_ResetToolbar(int32_t toolbar);
/* The dock server holding a generated toolbar, else its parent; -1. */
PONTAL_API int32_t UI_uiapi_GetToolbarParent(int32_t toolbar);
PONTAL_API int32_t UI_uiapi_GetToolbarEditMode(void);
/* Nested: the first on and the last off switch the mode; everything but
 * window stays usable meanwhile. The previous mode, 0 for nested calls. */
PONTAL_API int32_t UI_uiapi_SetToolbarEditMode(int32_t window, int32_t on);

PONTAL_END_DECLS

#endif

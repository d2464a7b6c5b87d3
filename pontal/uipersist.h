/* The persistence store: an application's data kept between runs as one
 * image in a file or in a binary registry value. The image is a list of
 * records, each an id with a block of bytes: the application's own under
 * ids 1 to 32767, and the toolkit's for window placements (-1), toolbar
 * layouts (-4) and the toolbar manager's settings (-5). Usable from C and
 * C++.
 *
 * Usage: UI_uiapi_PersistOpen (its -1 for a name that holds no image yet is
 * normal), any number of Get and Put, UI_uiapi_PersistClose (1) to write the
 * image back. One store is open at a time. Pointers handed out by Get belong
 * to the store and stay valid until their record is replaced or the store is
 * closed. */
#ifndef PONTAL_UIPERSIST_H
#define PONTAL_UIPERSIST_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uihmenu.h"

PONTAL_BEGIN_DECLS

enum { UI_PERSIST_FILE = 0, UI_PERSIST_REGISTRY = 1 };

/* Reserved record ids. */
enum {
  UI_PERSIST_WINDOW = -1,          /* a window's placement, one record per window */
  UI_PERSIST_TOOLBARS = -4,        /* the layout of every toolbar */
  UI_PERSIST_TOOLBAR_MANAGER = -5, /* the toolbar manager's tips switch and button size */
  UI_PERSIST_MAX_ID = 32767        /* application ids run from 1 to this */
};

/* One toolbar of a layout read back with UI_uiapi_PersistGet
 * (UI_PERSIST_TOOLBARS, reference tree); the array ends with an all-zero
 * entry. parent is the dock server the toolbar was docked in, else its
 * parent object, 0 when that object no longer exists. colour holds red,
 * green, blue and a flag byte (bits 0-7, 8-15, 16-23, 24-31). */
typedef struct PersistToolbarEntry {
  intptr_t flags;
  intptr_t parent;
  intptr_t hidden;
  intptr_t x;
  intptr_t y;
  intptr_t width;
  intptr_t height;
  char *name; /* 200-byte buffer */
  HMenuItem *tree;
  uintptr_t colour;
} PersistToolbarEntry;

/* Opens the store on a file (kind 0) or a registry value (kind 1) whose name
 * is a key path, a "\" and the value name; a key path beginning with the
 * component HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or HKEY_CURRENT_CONFIG
 * lies under that root, any other under HKEY_CURRENT_USER. 0, or -1 for a
 * name holding no readable image, a malformed image (nothing of it is
 * kept), another kind, or a store that already holds an image. After a -1
 * the name is kept (but for another kind), so puts and the close create
 * the image. */
PONTAL_API int32_t UI_uiapi_PersistOpen(int32_t kind, const char *name);
/* The data of record id (1 to 32767, or -5); for -1 the placement stored
 * for the window object given as argument is restored and its payload
 * returned (the box of a top-level window stored wholly off this screen, as
 * on a larger screen, comes back onto it with its size); for -4 the toolbar
 * layout rebuilt against the reference tree given as argument. 0 for an
 * absent or malformed record. */
PONTAL_API void *UI_uiapi_PersistGet(int32_t id, void *argument);
/* Stores a copy of size bytes of data under id (1 to 32767); for -1 the
 * placement of the window object given as data; for -4 the layout of every
 * toolbar, for -5 the toolbar manager's settings (size and data unused).
 * 0, or -1 for another id, bad arguments or exhausted memory. */
PONTAL_API int32_t UI_uiapi_PersistPut(int32_t id, int32_t size, const void *data);
/* With write not 0 writes the image back under the store's name (a file is
 * replaced only once the new image is written whole); then empties the
 * store. 0; -1 when no store was ever opened or the image could not be
 * written (a file keeps its older image). */
PONTAL_API int32_t UI_uiapi_PersistClose(int32_t write);

PONTAL_END_DECLS

#endif

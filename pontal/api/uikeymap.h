// Keyboard maps: a text file named after a window's resource file that
// binds keys to the items of the window's menu, read when the first window
// is initialised. Lines and key texts are read by one parser that
// works on text in memory, so the file reader and the fuzz target share it.
#ifndef PONTAL_API_UIKEYMAP_H
#define PONTAL_API_UIKEYMAP_H

#include <cstddef>
#include <cstdint>

#include "pontal/export.h"
#include "pontal/uientdb.h"
#include "pontal/uihmenu.h"

// Called for every menu item a line binds, with the line's named key,
// modifiers and character key.
using KeyMapBind = void (*)(HMenuItem *item, uint32_t namedKey, uint32_t modifiers, uint32_t characterKey,
                            void *data);
// Walks the size bytes of a keyboard map line by line and calls bind for
// every leaf item of tree (separators left out) that a line names by
// object id or entity name.
void UIP_ApplyKeyMap(const char *text, size_t size, HMenuItem *tree, KeyMapBind bind, void *data);
// Forgets that a map was read, as the process starts (tests).
void UIP_KeyMapReset();

#endif

/* Attributes of native windows kept in their WinInfo (colours, frame style,
 * pattern, justification, icon, cursor, font, ranges) and the backing store
 * of windows. Every operation takes the window first and answers -1 (0 for
 * getters of handles) for a window without record, or with a record of
 * another kind where a kind is named, changing nothing. */
#ifndef PONTAL_WIN32_W32ATTR_H
#define PONTAL_WIN32_W32ATTR_H

#include <stdint.h>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

#endif

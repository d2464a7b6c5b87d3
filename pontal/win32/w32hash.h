/* The window-information hash: the WinInfo record (wininfo.h) of every
 * native window the toolkit made, found by window handle in 1027 buckets.
 * Every message of every toolkit window looks its record up, so a look-up is
 * a bucket index and a short chain walk that allocates nothing. */
#ifndef PONTAL_WIN32_W32HASH_H
#define PONTAL_WIN32_W32HASH_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

struct WinInfo;

#endif

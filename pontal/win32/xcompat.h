/* The portability layer of the native back end: the places where a port to
 * another window system does its own work. On this platform most members
 * are hooks without effect, called at fixed points by the rest of the
 * toolkit; the others are thin wrappers of single platform calls. */
#ifndef PONTAL_WIN32_XCOMPAT_H
#define PONTAL_WIN32_XCOMPAT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

struct InputHandlerRecord;
struct WinInfo;
struct SpinExt;
struct LookPreferences;

PONTAL_BEGIN_DECLS
/* After a window entity was generated, and with the icon of a window just
 * made. */
void UIP_xcompat_WindowGenerated(int32_t env, uint16_t slot);
void UIP_xcompat_WindowIcon(HWND window, HICON icon);
PONTAL_END_DECLS

#endif

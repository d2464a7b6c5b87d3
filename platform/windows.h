/* Everything the platform layer offers under the system's names. */
#ifndef PLATFORM_WINDOWS_H
#define PLATFORM_WINDOWS_H

#include "platform/windef.h"
#include "platform/winbase.h"
#include "platform/crt.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winreg.h"

#endif

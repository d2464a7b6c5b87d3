/* The toolkit's modifier and button masks: read from the live input state
 * and mapped from mouse messages (through the tablet driver's button map
 * when there is one). */
#ifndef PONTAL_WIN32_W32INPUT_H
#define PONTAL_WIN32_W32INPUT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

#endif

/* Enabling and keyboard focus among toolkit windows. Enabling a container
 * enables or disables its whole subtree but keeps controls that were
 * disabled on their own; disabling the control that holds the focus moves
 * the focus on. The focus moves along the window's flat tab order with Tab
 * and Shift+Tab, among the radio buttons of one parent with the arrow keys,
 * and each non-embedded window remembers the control that last had it. */
#ifndef PONTAL_WIN32_W32FOCUS_H
#define PONTAL_WIN32_W32FOCUS_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

struct WinInfo;

#endif

// Panels (containers with an optional label, also property sheets and
// pages) and text areas (static text or an image inside a frame): their
// window classes and procedures.
#ifndef PONTAL_WIN32_W32PANEL_H
#define PONTAL_WIN32_W32PANEL_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

#endif

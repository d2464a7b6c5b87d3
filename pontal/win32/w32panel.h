// Panels (containers with an optional label, also property sheets and
// pages) and text areas (static text or an image inside a frame): their
// window classes and procedures.
#ifndef PONTAL_WIN32_W32PANEL_H
#define PONTAL_WIN32_W32PANEL_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
// A panel of class "UIP_PANELCLASS" with label as its window text, shown
// without activation; clientData is {slot, env}. 0 when the class cannot be
// registered or the system refuses the window (a panel without record is
// kept).
PONTAL_API HWND UIP_win32_CreatePanel(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                                      int32_t height, NfyProc hook, const char *label);
PONTAL_API LRESULT CALLBACK UIP_win32_PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A text area of class "UIP_TAREACLASS", as the panel.
PONTAL_API HWND UIP_win32_CreateTArea(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                                      int32_t height, NfyProc hook, const char *label);
PONTAL_API LRESULT CALLBACK UIP_win32_TAreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_END_DECLS

#endif

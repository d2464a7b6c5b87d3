// The toolkit's modifier mask (the EventRecord's state word) from the live
// state of buttons and keys, and the button numbers of mouse messages.
#include "pontal/win32/w32input.h"

#include "platform/winuser.h"
#include "pontal/uievent.h"
#include "pontal/win32/w32window.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32tedit.h"

namespace {

bool down(int vkey) { return (GetAsyncKeyState(vkey) & 0x8000) != 0; }

// Physical button of a mouse message: 1 left, 2 middle, 3 right, else 0.
uint32_t physical(uint32_t message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: case WM_NCLBUTTONUP: case WM_NCLBUTTONDBLCLK:
    case 4029: case 4030: case 4031:
      return 1;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN: case WM_NCMBUTTONUP: case WM_NCMBUTTONDBLCLK:
      return 2;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: case WM_NCRBUTTONUP: case WM_NCRBUTTONDBLCLK:
      return 3;
    default:
      return 0;
  }
}

bool is_point(uint32_t message) { return message == UIP_WM_POINT_DOWN || message == UIP_WM_POINT_UP; }

}  // namespace

uint32_t UIP_win32_GetModifierState(void) {
  struct Bit {
    int vkey;
    uint32_t bit;
  };
  static constexpr Bit kLive[] = {{VK_LBUTTON, UI_STATE_LEFT},  {VK_MBUTTON, UI_STATE_MIDDLE},
                                  {VK_RBUTTON, UI_STATE_RIGHT}, {VK_SHIFT, UI_STATE_SHIFT},
                                  {VK_CONTROL, UI_STATE_CTRL},  {VK_MENU, UI_STATE_ALT}};
  static constexpr Bit kLocks[] = {
      {VK_CAPITAL, UI_STATE_CAPS_LOCK}, {VK_NUMLOCK, UI_STATE_NUM_LOCK}, {VK_SCROLL, UI_STATE_SCROLL_LOCK}};
  uint32_t state = 0;
  for (const Bit &b : kLive)
    if (down(b.vkey)) state |= b.bit;
  if (UIP_win32_IsAltCodeEntry() != 0) state |= UI_STATE_ALT;
  for (const Bit &b : kLocks)
    if (GetKeyState(b.vkey) != 0) state |= b.bit;
  return state;
}

uint32_t UIP_win32_ToMouseKeyFlags(uint32_t mask) {
  uint32_t flags = 0;
  if ((mask & UI_STATE_LEFT) != 0) flags |= MK_LBUTTON;
  if ((mask & UI_STATE_MIDDLE) != 0) flags |= MK_MBUTTON;
  if ((mask & UI_STATE_RIGHT) != 0) flags |= MK_RBUTTON;
  if ((mask & UI_STATE_SHIFT) != 0) flags |= MK_SHIFT;
  if ((mask & UI_STATE_CTRL) != 0) flags |= MK_CONTROL;
  return flags;
}

uint32_t UIP_win32_MessageToButton(uint32_t message, WPARAM wParam) {
  if (is_point(message)) return LOWORD(wParam);
  const uint32_t button = physical(message);
  if (button == 0) return 0;
  const uint32_t *map = UIP_win32_GetTabletButtonMap();
  return map != nullptr ? map[button - 1] : button;
}

uint32_t UIP_win32_MessageToButtonIndex(uint32_t message, WPARAM wParam) {
  if (!is_point(message)) return physical(message);
  const uint32_t *map = UIP_win32_GetTabletButtonMap();
  if (map == nullptr) return 0;
  for (uint32_t i = 0; i < 3; ++i)
    if (map[i] == LOWORD(wParam)) return i + 1;
  return 0;
}

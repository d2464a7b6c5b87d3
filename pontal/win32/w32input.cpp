// The toolkit's modifier mask (the EventRecord's state word) from the live
// state of buttons and keys. Alt also counts while a text edit takes a
// character code on the numeric pad; text edits are not generated yet, so
// here Alt is the Alt key alone.
#include "pontal/win32/w32input.h"

#include "platform/winuser.h"
#include "pontal/uievent.h"

namespace {

bool down(int vkey) { return (GetAsyncKeyState(vkey) & 0x8000) != 0; }

}  // namespace

uint32_t UIP_win32_GetModifierState(void) {
  struct Bit {
    int vkey;
    uint32_t bit;
  };
  static constexpr Bit kLive[] = {{VK_LBUTTON, UI_STATE_LEFT},   {VK_MBUTTON, UI_STATE_MIDDLE},
                                  {VK_RBUTTON, UI_STATE_RIGHT},  {VK_SHIFT, UI_STATE_SHIFT},
                                  {VK_CONTROL, UI_STATE_CTRL},   {VK_MENU, UI_STATE_ALT}};
  static constexpr Bit kLocks[] = {
      {VK_CAPITAL, UI_STATE_CAPS_LOCK}, {VK_NUMLOCK, UI_STATE_NUM_LOCK}, {VK_SCROLL, UI_STATE_SCROLL_LOCK}};
  uint32_t state = 0;
  for (const Bit &b : kLive)
    if (down(b.vkey)) state |= b.bit;
  for (const Bit &b : kLocks)
    if (GetKeyState(b.vkey) != 0) state |= b.bit;
  return state;
}

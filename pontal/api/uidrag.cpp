// The toolkit's drag and drop of texts and bytes between its windows, and
// the full-screen cross-hair of draw areas.
//
// The drag loop blocks the thread until the mouse button is released: it
// dispatches no message, asks each toolkit window under the pointer with a
// sent drag query (4037) whether it takes the drop, and hands the data to
// the last window that did in a DragDropBlock posted with WM_DROPFILES; the
// target's notify procedure delivers and frees it. The block's bytes are a
// format of their own (little-endian, no pointers), written here byte by
// byte.
//
// The cross-hair is two XOR lines across one window at a time: drawing
// them again erases them, so the state remembers exactly what is on the
// screen.
#include <cstring>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/api/defprocs.h"
#include "pontal/api/uiqhelp.h"
#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/uievent.h"
#include "pontal/uiwin32.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32msgs.h"

namespace {

constexpr char kDragSource[] = "defprocs";
constexpr uint16_t kDropMarker = 0x2000;
constexpr size_t kDropHeader = 24;
constexpr size_t kDropExtra = 41;  // the block is the data's length + 41 bytes
constexpr int kStopIcon = 32513;

void Put16(uint8_t *at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t *at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The button the drag follows: left, else middle, else right.
int HeldButton() {
  if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0) return VK_LBUTTON;
  if ((GetAsyncKeyState(VK_MBUTTON) & 0x8000) != 0) return VK_MBUTTON;
  return VK_RBUTTON;
}

// Writes the block for the target and posts it; the block is freed again
// when it cannot be written or posted.
void Deliver(HWND target, POINT screen, uint32_t type, const uint8_t *data, size_t length, bool text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, length + kDropExtra);
  if (block == nullptr) return;
  auto *bytes = static_cast<uint8_t *>(GlobalLock(block));
  if (bytes == nullptr || length == 0 || data == nullptr) {
    if (bytes != nullptr) GlobalUnlock(block);
    GlobalFree(block);
    return;
  }
  POINT client = screen;
  ScreenToClient(target, &client);
  const LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
  Put16(bytes, kDropMarker);
  Put32(bytes + 4, static_cast<uint32_t>(client.x));
  Put32(bytes + 8, static_cast<uint32_t>(client.y));
  Put32(bytes + 12, hit == HTCLIENT ? 0 : 1);
  Put32(bytes + 16, type);
  Put32(bytes + 20, static_cast<uint32_t>(length));
  std::memcpy(bytes + kDropHeader, data, length);
  if (text) bytes[kDropHeader + length] = 0;
  GlobalUnlock(block);
  if (!PostMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) GlobalFree(block);
}

// ---- Cross-hair

struct Crosshair {
  HWND window = nullptr;  // the window that shows the lines
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;  // its client size when they were drawn
  bool shown = false;
  HPEN pen = nullptr;  // white, one pixel, made on first use and kept
};

Crosshair &Lines() {
  static Crosshair state;
  return state;
}

void Vertical(HDC dc, int32_t x, int32_t height) {
  MoveToEx(dc, x, 0, nullptr);
  LineTo(dc, x, height);
}

void Horizontal(HDC dc, int32_t y, int32_t width) {
  MoveToEx(dc, 0, y, nullptr);
  LineTo(dc, width, y);
}

}  // namespace

int32_t UI_uiapi_Drag_Process(int32_t object, const uintptr_t *description) {
  if (object == 0) {
    RecordError(1, 2, kDragSource, __LINE__, 0);
    return -1;
  }
  const WgtRecord *rec = object > 0 && object <= 0xFFFF ? DbRecord(1, static_cast<Entno>(object)) : nullptr;
  if (rec == nullptr || rec->handle == nullptr || description == nullptr) {
    RecordError(1, 2, kDragSource, __LINE__, object);
    return -1;
  }
  HCURSOR refusal = LoadIconA(nullptr, MAKEINTRESOURCEA(kStopIcon));
  HCURSOR normal = GetCursor();
  SetCapture(static_cast<HWND>(rec->handle));
  const int button = HeldButton();
  HWND target = nullptr;
  POINT at{0, 0};
  while ((GetAsyncKeyState(button) & 0x8000) != 0) {
    GetCursorPos(&at);
    target = WindowFromPoint(at);
    UIP_SetDropAccepted(0);
    // Only the toolkit's own windows know what a drag query is.
    if (target != nullptr && UIP_win32_win_info(target) != nullptr)
      SendMessageA(target, UIP_WM_DRAG, 0, reinterpret_cast<LPARAM>(description));
    SetCursor(UIP_GetDropAccepted() != 0 ? normal : refusal);
    // The loop dispatches nothing: it waits a little between polls instead
    // of spinning.
    if ((GetAsyncKeyState(button) & 0x8000) != 0) Sleep(1);
  }
  GetCursorPos(&at);
  target = WindowFromPoint(at);
  ReleaseCapture();
  DestroyCursor(refusal);
  SetCursor(normal);
  if (UIP_GetDropAccepted() == 0 || target == nullptr || UIP_win32_win_info(target) == nullptr) return 0;
  const uint32_t type = static_cast<uint32_t>(description[UI_DRAG_TYPE]);
  if (type == 1) {
    const auto *text = reinterpret_cast<const char *>(description[UI_DRAG_TEXT]);
    if (text != nullptr) Deliver(target, at, type, reinterpret_cast<const uint8_t *>(text), std::strlen(text), true);
  } else if (type == 2) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(description[UI_DRAG_BYTES]);
    Deliver(target, at, type, bytes, static_cast<size_t>(description[UI_DRAG_COUNT]), false);
  }
  return 0;
}

void UIP_fs_cursor_utility(HWND window, int32_t x, int32_t y, int32_t operation) {
  if (UIP_uiapi_QuickHelpActive() != 0) return;
  Crosshair &c = Lines();
  if (operation == 4) {
    POINT p{0, 0};
    GetCursorPos(&p);
    if (window == nullptr || WindowFromPoint(p) != window) return;
    ScreenToClient(window, &p);
    x = p.x;
    y = p.y;
    operation = 2;
  } else if (operation == 3 && window != nullptr && window != c.window) {
    return;
  }
  if (!c.shown && operation != 2) return;
  if (operation != 2 && operation != 3) return;
  if (c.pen == nullptr) c.pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HWND on = c.shown ? c.window : window;
  if (on == nullptr || !IsWindow(on)) {
    // The window that showed the lines is gone, and its lines with it.
    c.shown = false;
    if (operation != 2 || window == nullptr || !IsWindow(window)) return;
    on = window;
  }
  HDC dc = GetDC(on);
  if (dc == nullptr) return;
  HGDIOBJ oldPen = SelectObject(dc, c.pen);
  int oldMode = SetROP2(dc, R2_XORPEN);
  bool sameWindow = c.shown && window == c.window;
  if (c.shown) {
    if (sameWindow || operation == 3) {
      // In mode 3 both lines go; otherwise only the line that moves.
      if (c.x != x || operation == 3) Vertical(dc, c.x, c.height);
      if (c.y != y || operation == 3) Horizontal(dc, c.y, c.width);
    } else {
      Vertical(dc, c.x, c.height);
      Horizontal(dc, c.y, c.width);
    }
    if (!sameWindow && operation == 2) {
      SelectObject(dc, oldPen);
      SetROP2(dc, oldMode);
      ReleaseDC(on, dc);
      on = window;
      dc = GetDC(on);
      if (dc == nullptr) {
        c.shown = false;
        return;
      }
      oldPen = SelectObject(dc, c.pen);
      oldMode = SetROP2(dc, R2_XORPEN);
    }
  }
  if (operation == 2) {
    RECT client{0, 0, 0, 0};
    GetClientRect(on, &client);
    if (!sameWindow || c.x != x) Vertical(dc, x, client.bottom);
    if (!sameWindow || c.y != y) Horizontal(dc, y, client.right);
    c.window = on;
    c.x = x;
    c.y = y;
    c.width = client.right;
    c.height = client.bottom;
    c.shown = true;
  } else {
    c.shown = false;
  }
  SelectObject(dc, oldPen);
  SetROP2(dc, oldMode);
  ReleaseDC(on, dc);
}

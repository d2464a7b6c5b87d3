// The spin box (see w32sbut.h): creation and layout, the value operations,
// the procedures of the container, the arrows and the edit field's
// subclass, and the text accessors.
//
// Holding an arrow steps at once, again after 150 ms and then every 100 ms
// until it is released, letting pending events run between steps. A
// handler run by those events may destroy the spin box: the loop looks at
// the tracking flag and the container's record again after every pump.
// Numbers are read without the C library's overflow, and steps are summed
// in 64 bits, so no field or step wraps a value around.
#include "pontal/win32/w32sbut.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/wingdi.h"
#include "pontal/uievent.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/xcompat.h"

#include <cstddef>

static_assert(offsetof(SpinExt, head) == 0, "the shared key filter reads the head as a text edit's");

namespace {

constexpr char kContainerClass[] = "UIP_SBUTCOMPCLASS";
constexpr char kArrowClass[] = "UIP_SBUTSPINCLASS";
constexpr int32_t kTextLimit = 511;  // characters of the field read as a number
constexpr DWORD kFirstRepeat = 150;
constexpr DWORD kRepeat = 100;

struct SpinState {
  ATOM containerClass = 0;
  ATOM arrowClass = 0;
  WNDPROC editProc = nullptr;  // the EDIT class procedure under the subclass
  bool tracking = false;       // an arrow holds the mouse
};
SpinState g_spin;

WinInfo *SpinInfo(HWND container) {
  WinInfo *info = UIP_win32_win_info(container);
  return info != nullptr && info->kind == UIP_WI_SBUT ? info : nullptr;
}

SpinExt *ExtOf(const WinInfo *info) {
  return info != nullptr && info->kind == UIP_WI_SBUT ? static_cast<SpinExt *>(info->ext) : nullptr;
}

HWND EditOf(const WinInfo *info) {
  const SpinExt *ext = ExtOf(info);
  return ext != nullptr ? ext->edit : nullptr;
}

uint8_t *EnterFlag(WinInfo *info) {
  SpinExt *ext = ExtOf(info);
  return ext != nullptr ? &ext->head.enterTaken : nullptr;
}

LRESULT Edit(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  return UIP_win32_CallSaved(g_spin.editProc, edit, message, wParam, lParam);
}

// The field's number as "%d" reads it: blanks, a sign, digits, anything
// after them ignored. False when there is no number or it does not fit 32
// bits (which no range can hold).
bool ReadNumber(HWND edit, int32_t *out) {
  char text[kTextLimit + 1] = "";
  GetWindowTextA(edit, text, sizeof text);
  const char *p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  int64_t v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    v = v * 10 + (*p - '0');
    if (v > INT64_C(0x80000000)) return false;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

void SelectAll(HWND edit) {
  if (edit != nullptr) SendMessageA(edit, EM_SETSEL, 0, -1);
}

void RepaintArrow(HWND arrow) {
  InvalidateRect(arrow, nullptr, FALSE);
  UpdateWindow(arrow);
}

bool FocusInside(HWND container, HWND window) {
  return window != nullptr && (window == container || GetParent(window) == container);
}

// The container's extension, when the arrow still has a live spin box.
SpinExt *ArrowExt(HWND arrow) {
  if (!IsWindow(arrow)) return nullptr;
  return ExtOf(SpinInfo(GetParent(arrow)));
}

void Press(HWND arrow) {
  if (g_spin.tracking) return;
  SetCapture(arrow);
  g_spin.tracking = true;
  RepaintArrow(arrow);
  HWND container = GetParent(arrow);
  bool first = true;
  for (;;) {
    SpinExt *ext = ArrowExt(arrow);
    if (ext == nullptr) break;
    const bool up = arrow == ext->up;
    if (ext->numeric != 0) UIP_win32_SButStep(arrow, ext, up ? 1 : 0);
    if (!IsWindow(arrow)) break;
    SendMessageA(container, UIP_WM_SPIN_STEP, up ? 1 : 0, 0);
    W32Api().EventUpdate();
    if (!g_spin.tracking || ArrowExt(arrow) == nullptr) break;
    Sleep(first ? kFirstRepeat : kRepeat);
    first = false;
    W32Api().EventUpdate();
    if (!g_spin.tracking) break;
  }
}

void Release(HWND arrow) {
  if (!g_spin.tracking) return;
  ReleaseCapture();
  g_spin.tracking = false;
  RepaintArrow(arrow);
  HWND container = GetParent(arrow);
  SelectAll(EditOf(SpinInfo(container)));
  SendMessageA(container, UIP_WM_SPIN_STEP, 0, 1);
}

// Mouse, focus and keys of the field and the arrows go to the container
// too, where the entity hook and the focus traversal see them.
bool ForContainer(UINT m) {
  return m == WM_MOUSEMOVE || UIP_win32_IsButtonMessage(m) || m == WM_SETFOCUS || m == WM_KILLFOCUS ||
         UIP_win32_IsKeyMessage(m) || m == WM_CHAR;
}

void PaintContainer(HWND window, WinInfo *info) {
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
  if (SpinExt *ext = ExtOf(info)) UIP_xcompat_DrawSpinFrames(window, info, ext);
}

}  // namespace

int32_t UIP_win32_SButTracking(void) { return g_spin.tracking ? 1 : 0; }

WNDPROC UIP_win32_SButEditClassProc(void) { return g_spin.editProc; }

COLORREF UIP_win32_SButFaceColor(void) { return GetSysColor(COLOR_BTNFACE); }

HWND UIP_win32_CreateSBut(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                          int32_t height, NfyProc hook, const char *text) {
  if (!UIP_win32_RegisterControlClass(&g_spin.containerClass, kContainerClass,
                                      CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_CLASSDC, UIP_win32_SButProc) ||
      !UIP_win32_RegisterControlClass(&g_spin.arrowClass, kArrowClass, CS_VREDRAW | CS_HREDRAW | CS_CLASSDC,
                                      UIP_win32_SButSpinProc))
    return nullptr;
  if (g_spin.containerClass != 0) UIP_win32_SetEnterFlagReader(UIP_WI_SBUT, EnterFlag);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  HWND container =
      CreateWindowExA(0, kContainerClass, "", kStyle, x, y, width, height, parent, nullptr, instance, nullptr);
  if (container == nullptr) return nullptr;
  HWND up = CreateWindowExA(0, kArrowClass, "", kStyle, width - 10, 0, 10, height / 2, container, nullptr, instance,
                            nullptr);
  HWND down = CreateWindowExA(0, kArrowClass, "", kStyle, width - 10, height / 2, 10, height / 2, container, nullptr,
                              instance, nullptr);
  WinInfo *info = up != nullptr && down != nullptr ? UIP_win32_create_win_info(container) : nullptr;
  HWND edit = info != nullptr ? CreateWindowExA(0, "EDIT", text != nullptr ? text : "",
                                                kStyle | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 0, 0, width - 10, height,
                                                container, nullptr, instance, nullptr)
                              : nullptr;
  auto *ext = edit != nullptr ? static_cast<SpinExt *>(std::calloc(1, sizeof(SpinExt))) : nullptr;
  if (ext == nullptr) {
    DestroyWindow(container);  // takes the children and any record along
    return nullptr;
  }
  UIP_win32_SubclassChild(edit, UIP_win32_SButEditProc, &g_spin.editProc);
  UIP_win32_FillControlInfo(info, UIP_WI_SBUT, COLOR_WINDOW, COLOR_WINDOWTEXT, clientData, parent, x, y, width,
                            height, hook);
  info->inner = edit;
  info->ext = ext;
  ext->head.edit = edit;
  ext->edit = edit;
  ext->up = up;
  ext->down = down;
  ext->step = 1;
  UIP_win32_SButLayout(container, info);
  return container;
}

int32_t UIP_win32_SButLayout(HWND window, WinInfo *info) {
  SpinExt *ext = ExtOf(info);
  if (window == nullptr || ext == nullptr) return 0;
  const int32_t f = UIP_win32_GetFrameWidth(window);
  int32_t text = 0;
  LOGFONTA lf{};
  if (info->font != nullptr && GetObjectA(info->font, sizeof lf, &lf) != 0) {
    text = std::abs(static_cast<int32_t>(lf.lfHeight)) + 6;
  } else {
    HDC dc = GetDC(ext->edit);
    SIZE size{};
    GetTextExtentPoint32A(dc, "Wy", 2, &size);
    ReleaseDC(ext->edit, dc);
    text = size.cy + 6;
  }
  RECT r;
  GetWindowRect(window, &r);
  const int32_t w = r.right - r.left;
  const int32_t oldHeight = r.bottom - r.top;
  const int32_t h = text + 2 * f;
  if (h != oldHeight) {
    // The box keeps its centre where it was given.
    const int32_t dy = (oldHeight - h) / 2;
    POINT origin{r.left, r.top};
    if (HWND parent = GetParent(window)) ScreenToClient(parent, &origin);
    info->y += dy;
    info->fy += static_cast<float>(dy);
    info->h = h;
    info->fh = static_cast<float>(h);
    MoveWindow(window, origin.x, origin.y + dy, w, h, TRUE);
  }
  const int32_t iw = w - 2 * f;
  const int32_t ih = h - 2 * f;
  const int32_t a = iw < 12 ? iw / 2 : 12;
  const int32_t editWidth = iw - a - f;
  ext->head.x = f;
  ext->head.y = f;
  ext->head.width = editWidth;
  ext->head.height = ih;
  MoveWindow(ext->edit, f, f, editWidth, ih, TRUE);
  const int32_t ax = f + editWidth + 1;
  MoveWindow(ext->up, ax, f, a, ih / 2, TRUE);
  MoveWindow(ext->down, ax, f + ih / 2, a, ih - ih / 2, TRUE);
  return 1;
}

int32_t UIP_win32_SButSetValue(HWND window, int32_t value, int32_t select) {
  WinInfo *info = SpinInfo(window);
  SpinExt *ext = ExtOf(info);
  if (ext == nullptr) return -1;
  ext->value = value;
  if (ext->numeric != 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    if (UIP_win32_SButSetText(info, text) == 0) return -1;
  }
  if (select != 0) SelectAll(ext->edit);
  return 0;
}

int32_t UIP_win32_SButGetValue(HWND window, int32_t *value, int32_t *valid) {
  SpinExt *ext = ExtOf(SpinInfo(window));
  if (ext == nullptr || value == nullptr || valid == nullptr) return -1;
  *valid = 1;
  if (ext->numeric != 0) {
    int32_t read = 0;
    if (ReadNumber(ext->edit, &read) && read >= ext->minimum && read <= ext->maximum)
      ext->value = read;
    else
      *valid = 0;
  }
  *value = ext->value;
  return 0;
}

int32_t UIP_win32_SButStep(HWND arrow, SpinExt *ext, int32_t up) {
  if (ext == nullptr) return -1;
  HWND container = arrow != nullptr ? GetParent(arrow) : nullptr;
  if (container == nullptr) return -1;
  int32_t read = 0;
  if (!ReadNumber(ext->edit, &read)) return UIP_win32_SButSetValue(container, ext->value, 1);
  const int64_t next = static_cast<int64_t>(read) + (up != 0 ? ext->step : -static_cast<int64_t>(ext->step));
  if ((up != 0 && next > ext->maximum) || (up == 0 && next < ext->minimum)) return 0;
  return UIP_win32_SButSetValue(container, static_cast<int32_t>(next), 0);
}

void UIP_win32_SButDrawArrow(HWND arrow, WinInfo *info, int32_t up, int32_t pressed) {
  if (arrow == nullptr) return;
  RECT r;
  GetClientRect(arrow, &r);
  HDC dc = GetDC(arrow);
  HBRUSH face = CreateSolidBrush(UIP_win32_SButFaceColor());
  FillRect(dc, &r, face);
  DeleteObject(face);
  ReleaseDC(arrow, dc);
  const COLORREF fore = info != nullptr ? info->fgColor : GetSysColor(COLOR_WINDOWTEXT);
  UIP_win32_DrawFrame(arrow, nullptr, 0, &r, GetSysColor(COLOR_BTNFACE), fore, pressed != 0 ? 10 : 8);
  const int cx = r.right / 2, cy = r.bottom / 2;
  const POINT upPoints[3] = {{cx - 3, cy + 2}, {cx + 3, cy + 2}, {cx, cy - 2}};
  const POINT downPoints[3] = {{cx - 3, cy - 2}, {cx + 3, cy - 2}, {cx, cy + 2}};
  dc = GetDC(arrow);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Polygon(dc, up != 0 ? upPoints : downPoints, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  ReleaseDC(arrow, dc);
}

LRESULT CALLBACK UIP_win32_SButSpinProc(HWND arrow, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND container = GetParent(arrow);
  if (ForContainer(message) && SpinInfo(container) != nullptr) {
    SendMessageA(container, message, wParam, lParam);
    if (!IsWindow(arrow)) return 0;
  }
  switch (message) {
    case WM_LBUTTONDOWN:
      Press(arrow);
      return 0;
    case WM_LBUTTONUP:
      Release(arrow);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(arrow, &ps);
      EndPaint(arrow, &ps);
      WinInfo *info = SpinInfo(container);
      const SpinExt *ext = ExtOf(info);
      UIP_win32_SButDrawArrow(arrow, info, ext != nullptr && arrow == ext->up ? 1 : 0, g_spin.tracking ? 1 : 0);
      return 0;
    }
    case WM_SETCURSOR:
      if (const WinInfo *info = SpinInfo(container); info != nullptr && info->cursor != nullptr)
        SetCursor(info->cursor);
      return 0;
    default:
      return DefWindowProcA(arrow, message, wParam, lParam);
  }
}

LRESULT CALLBACK UIP_win32_SButEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND container = GetParent(edit);
  WinInfo *info = SpinInfo(container);
  if (info == nullptr) return Edit(edit, message, wParam, lParam);
  if (UIP_win32_ContainerHook(container, 0, message, wParam, lParam)) return UIP_win32_HandledResult(message);
  if (!IsWindow(edit) || (info = SpinInfo(container)) == nullptr) return 0;
  uint32_t filtered = 0;
  if ((GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) == 0)
    UIP_win32_EditKeyFilter(edit, message, wParam, lParam, g_spin.editProc, &filtered,
                            reinterpret_cast<TEditExt *>(ExtOf(info)));
  if (ForContainer(message)) {
    SendMessageA(container, message, wParam, lParam);
    if (!IsWindow(edit)) return 0;
    if ((UIP_win32_IsKeyMessage(message) || message == WM_CHAR) && UIP_win32_IsTraversalKey(wParam)) return 0;
  }
  if (message == WM_SETCURSOR && info->cursor != nullptr) {
    SetCursor(info->cursor);
    return 1;
  }
  const LRESULT result = filtered != 0 ? 0 : Edit(edit, message, wParam, lParam);
  if (message == WM_PAINT && IsWindow(edit)) UIP_win32_ContainerHook(container, 2, message, wParam, lParam);
  return result;
}

LRESULT CALLBACK UIP_win32_SButProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE || message == WM_NCCREATE) return DefWindowProcA(window, message, wParam, lParam);
  if (UIP_win32_ContainerHook(window, 0, message, wParam, lParam)) return UIP_win32_HandledResult(message);
  WinInfo *info = SpinInfo(window);
  uint32_t handled = 0;
  LRESULT result = UIP_win32_CommonHandler(0, window, info, message, wParam, lParam, &handled);
  if (handled != 0) return result;
  info = SpinInfo(window);
  // Focus moving among the container, its field and its arrows is no focus
  // change of the spin box.
  if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && FocusInside(window, GetFocus()) &&
      FocusInside(window, reinterpret_cast<HWND>(wParam)))
    return 0;
  if (message == WM_SHOWWINDOW || message == WM_SETFONT || message == UIP_WM_RELAYOUT)
    UIP_win32_SButLayout(window, info);
  if (UIP_win32_ContainerHook(window, 1, message, wParam, lParam)) return UIP_win32_HandledResult(message);
  info = SpinInfo(window);
  HWND edit = EditOf(info);
  switch (message) {
    case WM_ENABLE:
      if (edit != nullptr) EnableWindow(edit, wParam != 0 ? TRUE : FALSE);
      break;
    case WM_DESTROY:
      if (g_spin.tracking) {
        ReleaseCapture();
        g_spin.tracking = false;
      }
      break;
    case WM_SETFOCUS:
    case WM_LBUTTONDOWN:
      if (edit != nullptr) SetFocus(edit);
      break;
    case WM_PAINT:
      PaintContainer(window, info);
      break;
    default:
      break;
  }
  if (IsWindow(window)) UIP_win32_ContainerHook(window, 2, message, wParam, lParam);
  if (IsWindow(window)) UIP_win32_CommonHandler(2, window, SpinInfo(window), message, wParam, lParam, nullptr);
  return 0;
}

// ------------------------------------------------------------ operations

int32_t UIP_win32_SButUpdate(HWND window) {
  const SpinExt *ext = ExtOf(SpinInfo(window));
  if (ext == nullptr || ext->edit == nullptr) return -1;
  UpdateWindow(ext->up);
  UpdateWindow(ext->down);
  UpdateWindow(ext->edit);
  UpdateWindow(window);
  return 0;
}

int32_t UIP_win32_SButTextLength(WinInfo *info) {
  HWND edit = EditOf(info);
  return edit != nullptr ? GetWindowTextLengthA(edit) : 0;
}

int32_t UIP_win32_SButGetText(WinInfo *info, int32_t size, char *buffer) {
  HWND edit = EditOf(info);
  if (edit == nullptr || buffer == nullptr || size <= 0) return 0;
  return GetWindowTextA(edit, buffer, size);
}

int32_t UIP_win32_SButSetText(WinInfo *info, const char *text) {
  HWND edit = EditOf(info);
  if (edit == nullptr) return 0;
  if (SetWindowTextA(edit, text != nullptr ? text : "") == FALSE) return 0;
  UpdateWindow(edit);
  return 1;
}

int32_t UIP_win32_SButGetCursorPos(WinInfo *info) {
  HWND edit = EditOf(info);
  if (edit == nullptr) return 0;
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int32_t>(end);
}

int32_t UIP_win32_SButSetCursorPos(WinInfo *info, int32_t position) {
  HWND edit = EditOf(info);
  if (edit == nullptr) return -1;
  if (position == -1)
    SendMessageA(edit, EM_SETSEL, 0, -1);
  else
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(position), position);
  return 0;
}

int32_t UIP_win32_SButGetRange(HWND window, int32_t *numeric, int32_t *minimum, int32_t *maximum, int32_t *step,
                               int32_t *value, int32_t *valid) {
  const SpinExt *ext = ExtOf(SpinInfo(window));
  if (ext == nullptr) return -1;
  if (numeric != nullptr) *numeric = ext->numeric != 0 ? 1 : 0;
  if (minimum != nullptr) *minimum = ext->minimum;
  if (maximum != nullptr) *maximum = ext->maximum;
  if (step != nullptr) *step = ext->step;
  if (value != nullptr && valid != nullptr) UIP_win32_SButGetValue(window, value, valid);
  return 0;
}

int32_t UIP_win32_SButSetRange(HWND window, int32_t numeric, int32_t minimum, int32_t maximum, int32_t step,
                               int32_t value) {
  SpinExt *ext = ExtOf(SpinInfo(window));
  if (ext == nullptr) return -1;
  ext->numeric = numeric != 0 ? 1 : 0;
  ext->minimum = minimum;
  ext->maximum = maximum;
  ext->step = step;
  UIP_win32_SButSetValue(window, value, 1);
  return 0;
}

int32_t UIP_win32_SButExtendedOpt(HWND window, int32_t operation) {
  HWND edit = EditOf(SpinInfo(window));
  static constexpr UINT kMessages[] = {WM_CUT, WM_COPY, WM_CLEAR, WM_PASTE, EM_UNDO};
  if (edit == nullptr || operation < 1 || operation > 5) return 0;
  SendMessageA(edit, kMessages[operation - 1], 0, 0);
  return 1;
}

int32_t UIP_win32_SButTextSelect(HWND window, int32_t mode, int32_t start, int32_t end) {
  HWND edit = EditOf(SpinInfo(window));
  if (edit == nullptr) return -1;
  if (mode == 1)
    SendMessageA(edit, EM_SETSEL, 0, -1);
  else if (mode == 2)
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);
  else if (mode == 3)
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(start), end);
  return 0;
}

int32_t UIP_win32_SButSetMaxLength(HWND window, int32_t length) {
  HWND edit = EditOf(SpinInfo(window));
  if (edit == nullptr) return -1;
  SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(length), 0);
  return 0;
}

// The combo box (see w32cbox.h): creation, the container's procedure, the
// subclasses of the combo and of its edit field, height fitting, the
// most-recently-used order and the item and text operations.
//
// Texts are compared whole and byte for byte: an item is fetched at its own
// length, so long texts match only themselves.
#include "pontal/win32/w32cbox.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/wininfo.h"

#include <cstddef>

// The edit field's filter and the Enter handling read the combo's extension
// as a text edit's.
static_assert(offsetof(CBoxExt, comboX) == offsetof(TEditExt, x));
static_assert(offsetof(CBoxExt, editWnd) == offsetof(TEditExt, edit));
static_assert(offsetof(CBoxExt, overwrite) == offsetof(TEditExt, overwrite));
static_assert(offsetof(CBoxExt, imeOff) == offsetof(TEditExt, imeOff));
static_assert(offsetof(CBoxExt, enterTaken) == offsetof(TEditExt, enterTaken));

namespace {

constexpr char kClassName[] = "UIP_CBOXCLASS";
constexpr UINT kClassStyle = CS_CLASSDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;  // 75
constexpr int32_t kTypedLimit = 1025;
constexpr uint8_t kFrameStyle = 9;

struct CBoxState {
  ATOM classAtom = 0;
  WNDPROC comboProc = nullptr;  // the ComboBox class procedure
  WNDPROC editProc = nullptr;   // the edit field's procedure under our subclass
  HBRUSH editBrush = nullptr;   // one for every combo box, replaced on each request
};
CBoxState g_cbox;

WinInfo *ComboInfo(HWND container) {
  WinInfo *info = UIP_win32_win_info(container);
  return info != nullptr && info->kind == UIP_WI_CBOX ? info : nullptr;
}

CBoxExt *ExtOf(const WinInfo *info) {
  return info != nullptr && info->kind == UIP_WI_CBOX ? static_cast<CBoxExt *>(info->ext) : nullptr;
}

HWND ComboOf(const WinInfo *info) {
  return info != nullptr && info->kind == UIP_WI_CBOX ? info->inner : nullptr;
}

uint8_t *EnterFlag(WinInfo *info) {
  CBoxExt *ext = ExtOf(info);
  return ext != nullptr ? &ext->enterTaken : nullptr;
}

const ChoiceBoxRec *EntityOf(const WinInfo *info) {
  if (info == nullptr) return nullptr;
  WgtRecord *rec = DbRecordOf(UIP_win32_EnvOf(info), UIP_win32_SlotOf(info), KIND_CHOICEBOX);
  return rec != nullptr ? KindRecord<ChoiceBoxRec>(rec) : nullptr;
}

LRESULT ComboCall(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_cbox.comboProc != nullptr ? CallWindowProcA(g_cbox.comboProc, combo, message, wParam, lParam)
                                     : SendMessageA(combo, message, wParam, lParam);
}

std::string ItemText(HWND combo, int32_t index) {
  const LRESULT length = ComboCall(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  ComboCall(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The first item after start (-1: from the first) whose text equals text;
// CB_ERR when none, when the count cannot be read or start lies beyond it.
LRESULT FindExact(HWND combo, WPARAM start, const char *text) {
  const LRESULT count = ComboCall(combo, CB_GETCOUNT, 0, 0);
  const auto from = static_cast<LRESULT>(static_cast<int32_t>(start));
  if (count == CB_ERR || text == nullptr || from > count) return CB_ERR;
  try {
    for (LRESULT i = from + 1; i < count; ++i)
      if (ItemText(combo, static_cast<int32_t>(i)) == text) return i;
  } catch (const std::bad_alloc &) {
    return CB_ERR;
  }
  return CB_ERR;
}

std::string TypedText(HWND combo) {
  std::string text(kTypedLimit + 1, '\0');
  GetWindowTextA(combo, text.data(), kTypedLimit + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

bool LimitReached(const WinInfo *info, HWND combo) {
  const ChoiceBoxRec *rec = EntityOf(info);
  return rec != nullptr && rec->maxEntries <= ComboCall(combo, CB_GETCOUNT, 0, 0);
}

// The text moves to the top of a drop-down combo (style 2) and is selected.
void ToTop(HWND combo, LRESULT found, const std::string &text) {
  if (found != CB_ERR) ComboCall(combo, CB_DELETESTRING, static_cast<WPARAM>(found), 0);
  ComboCall(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  ComboCall(combo, CB_SETCURSEL, 0, 0);
}

void EnterPressed(WinInfo *info) {
  HWND combo = ComboOf(info);
  CBoxExt *ext = ExtOf(info);
  if (combo == nullptr || ext == nullptr) return;
  std::string text;
  try {
    text = TypedText(combo);
  } catch (const std::bad_alloc &) {
    return;
  }
  if (text.empty()) return;
  const bool mayAdd = !LimitReached(info, combo);
  LRESULT found = FindExact(combo, static_cast<WPARAM>(-1), text.c_str());
  if (found == CB_ERR && mayAdd) {
    found = ComboCall(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (found < 0) found = CB_ERR;
  }
  if (found == CB_ERR) return;
  if (ext->style == 2)
    ToTop(combo, found, text);
  else
    ComboCall(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

bool FocusInside(HWND container, HWND window) {
  return window != nullptr && (window == container || IsChild(container, window) != FALSE);
}

bool RegisterComboClass() {
  if (g_cbox.classAtom != 0) return true;
  if (!UIP_win32_RegisterControlClass(&g_cbox.classAtom, kClassName, kClassStyle, UIP_win32_CBoxProc))
    return false;
  UIP_win32_SetEnterFlagReader(UIP_WI_CBOX, EnterFlag);
  return true;
}

LRESULT Consumed(UINT message) {
  return message == WM_QUERYENDSESSION ? 0 : 1;
}

bool IsMouse(UINT m) {
  return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK;
}
bool EndsHere(WPARAM key) {
  return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
}

}  // namespace

WNDPROC UIP_win32_CBoxClassProc(void) {
  return g_cbox.comboProc;
}

HWND UIP_win32_CreateCBox(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                          int32_t height, NfyProc hook, const char *label, int32_t style) {
  if (!RegisterComboClass()) return nullptr;
  if (style == 0) style = 2;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND container =
      CreateWindowExA(0, kClassName, label != nullptr ? label : "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                      x, y, width, height, parent, nullptr, instance, nullptr);
  if (container == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(container);
  if (info == nullptr) return container;
  const DWORD comboStyle =
      static_cast<DWORD>(style) | CBS_AUTOHSCROLL | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL;
  HWND combo = CreateWindowExA(0, "COMBOBOX", "", comboStyle, 0, 0, width, height, container, nullptr,
                               instance, nullptr);
  int32_t stored = height;
  if (combo != nullptr) {
    info->inner = combo;
    const auto field =
        static_cast<int32_t>(SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UIP_win32_CBoxComboProc)));
    if (previous != UIP_win32_CBoxComboProc) g_cbox.comboProc = previous;
    stored = std::max(stored, field - 6);
  }
  UIP_win32_FillControlInfo(info, UIP_WI_CBOX, COLOR_WINDOW, COLOR_WINDOWTEXT, clientData, parent, x, y,
                            width, stored, hook);
  info->pattern = 0;
  info->frameStyle = kFrameStyle;
  if (combo == nullptr) return container;
  auto *ext = static_cast<CBoxExt *>(std::calloc(1, sizeof(CBoxExt)));
  if (ext == nullptr) return container;
  info->ext = ext;
  HWND edit = GetWindow(combo, GW_CHILD);
  if (edit != nullptr) {
    char cls[8] = "";
    GetClassNameA(edit, cls, sizeof cls);
    if (cls[0] != 'E' && cls[0] != 'e') edit = GetWindow(edit, GW_HWNDNEXT);
  }
  if (style == 3) edit = nullptr;
  ext->editWnd = edit;
  ext->comboW = width;
  ext->comboH = stored;
  ext->style = static_cast<uint32_t>(style);
  if (edit != nullptr) {
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UIP_win32_CBoxEditProc)));
    if (previous != UIP_win32_CBoxEditProc) g_cbox.editProc = previous;
  }
  UIP_win32_CBoxFitHeight(container, info);
  UIP_win32_CBoxLayout(container, UIP_win32_win_info(container));
  return container;
}

int32_t UIP_win32_CBoxFitHeight(HWND window, WinInfo *info) {
  CBoxExt *ext = ExtOf(info);
  if (ext == nullptr || (ext->style != 2 && ext->style != 3)) return 1;
  int32_t text = 0;
  LOGFONTA lf{};
  if (info->font != nullptr && GetObjectA(info->font, sizeof lf, &lf) != 0) {
    text = std::abs(static_cast<int32_t>(lf.lfHeight)) + 6;
  } else {
    HDC dc = GetDC(info->inner);
    SIZE size{};
    GetTextExtentPoint32A(dc, "Wy", 2, &size);
    ReleaseDC(info->inner, dc);
    text = size.cy + 6;
  }
  const int32_t height = text + 2 + 2 * UIP_win32_GetFrameWidth(window);
  info->h = height;
  info->fh = static_cast<float>(height);
  RECT r;
  GetWindowRect(window, &r);
  if (r.bottom - r.top != height) {
    POINT origin{r.left, r.top};
    if (HWND parent = GetParent(window)) ScreenToClient(parent, &origin);
    MoveWindow(window, origin.x, origin.y, r.right - r.left, height, TRUE);
  }
  return 1;
}

int32_t UIP_win32_CBoxLayout(HWND window, WinInfo *info) {
  CBoxExt *ext = ExtOf(info);
  if (ext == nullptr || info->inner == nullptr) return 0;
  const int32_t f = UIP_win32_GetFrameWidth(window);
  RECT r;
  GetWindowRect(window, &r);
  ext->comboX = ext->comboY = f;
  ext->comboW = (r.right - r.left) - 2 * f;
  if (ext->style == 1)
    MoveWindow(info->inner, f, f, ext->comboW, (r.bottom - r.top) - 2 * f, FALSE);
  else
    MoveWindow(info->inner, f, f, ext->comboW, ext->comboH, TRUE);
  return 1;
}

LRESULT CALLBACK UIP_win32_CBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE || message == WM_NCCREATE) return DefWindowProcA(window, message, wParam, lParam);
  WinInfo *info = UIP_win32_win_info(window);
  uint32_t handled = 0;
  if (info != nullptr && info->nfy != nullptr) {
    info->nfy(0, window, message, wParam, lParam, &handled);
    if (handled != 0) return Consumed(message);
    info = UIP_win32_win_info(window);
  }
  if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && FocusInside(window, GetFocus()) &&
      FocusInside(window, reinterpret_cast<HWND>(wParam)))
    return 0;
  LRESULT result = UIP_win32_CommonHandler(0, window, info, message, wParam, lParam, &handled);
  if (handled != 0) return result;
  info = UIP_win32_win_info(window);
  HWND combo = ComboOf(info);
  bool endsAfterHook = false;
  if (info != nullptr) {
    switch (message) {
      case WM_SIZE:
        UIP_win32_CBoxFitHeight(window, info);
        UIP_win32_CBoxLayout(window, info);
        break;
      case WM_SETFONT:
        UIP_win32_CBoxFitHeight(window, info);
        break;
      case WM_SETFOCUS:
        if (combo != nullptr && !FocusInside(combo, GetFocus())) SetFocus(combo);
        break;
      case WM_ENABLE:
        if (combo != nullptr) EnableWindow(combo, wParam != 0 ? TRUE : FALSE);
        break;
      case WM_SETTEXT:
        InvalidateRect(window, nullptr, TRUE);
        break;
      case WM_VSCROLL: {
        if (combo == nullptr || (LOWORD(wParam) != SB_LINEUP && LOWORD(wParam) != SB_LINEDOWN)) break;
        SetFocus(combo);
        const LRESULT count = ComboCall(combo, CB_GETCOUNT, 0, 0);
        const LRESULT at = ComboCall(combo, CB_GETCURSEL, 0, 0);
        LRESULT to = CB_ERR;
        if (LOWORD(wParam) == SB_LINEUP)
          to = at == CB_ERR ? (count > 0 ? 0 : CB_ERR) : (at > 0 ? at - 1 : CB_ERR);
        else
          to = at == CB_ERR ? (count > 0 ? count - 1 : CB_ERR) : (at + 1 < count ? at + 1 : CB_ERR);
        if (to != CB_ERR) ComboCall(combo, CB_SETCURSEL, static_cast<WPARAM>(to), 0);
        break;
      }
      case WM_KEYDOWN:
        if (wParam == VK_TAB) endsAfterHook = true;
        if (wParam == VK_RETURN) EnterPressed(info);
        break;
      default:
        break;
    }
    info = UIP_win32_win_info(window);
  }
  if (info != nullptr && info->nfy != nullptr) {
    handled = 0;
    info->nfy(1, window, message, wParam, lParam, &handled);
    if (handled != 0) return Consumed(message);
    info = UIP_win32_win_info(window);
  }
  if (endsAfterHook) return 1;
  result = UIP_win32_CommonHandler(2, window, info, message, wParam, lParam, nullptr);
  info = UIP_win32_win_info(window);
  if (info != nullptr && info->nfy != nullptr) {
    handled = 0;
    info->nfy(2, window, message, wParam, lParam, &handled);
    if (handled != 0) return Consumed(message);
  }
  return result;
}

LRESULT CALLBACK UIP_win32_CBoxComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE || message == WM_NCCREATE) return ComboCall(combo, message, wParam, lParam);
  HWND container = GetParent(combo);
  WinInfo *info = ComboInfo(container);
  uint32_t handled = 0;
  if (info != nullptr && info->nfy != nullptr) {
    info->nfy(0, container, message, wParam, lParam, &handled);
    if (handled != 0) return Consumed(message);
    info = ComboInfo(container);
  }
  switch (message) {
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      return FindExact(combo, wParam, reinterpret_cast<const char *>(lParam));
    case WM_CTLCOLOREDIT:
      if (info != nullptr) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (g_cbox.editBrush != nullptr) DeleteObject(g_cbox.editBrush);
        g_cbox.editBrush = UIP_win32_CreateBackBrush(dc, info);
        SetTextColor(dc, info->fgColor);
        SetBkColor(dc, info->bgColor);
        return reinterpret_cast<LRESULT>(g_cbox.editBrush);
      }
      break;
    case WM_KILLFOCUS:
      if (CBoxExt *ext = ExtOf(info); ext != nullptr && ext->style == 2) {
        try {
          const std::string text = TypedText(combo);
          if (!text.empty()) ToTop(combo, FindExact(combo, static_cast<WPARAM>(-1), text.c_str()), text);
        } catch (const std::bad_alloc &) {
        }
      }
      [[fallthrough]];
    case WM_SETFOCUS:
      SendMessageA(container, message, wParam, lParam);
      if (IsWindow(combo) == FALSE) return 0;
      return ComboCall(combo, message, wParam, lParam);
    case WM_SETCURSOR:
      if (info != nullptr && info->cursor != nullptr) {
        SetCursor(info->cursor);
        return 1;
      }
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      SendMessageA(container, message, wParam, lParam);
      if (EndsHere(wParam) || IsWindow(combo) == FALSE) return 0;
      return ComboCall(combo, message, wParam, lParam);
    default:
      if (IsMouse(message)) {
        SendMessageA(container, message, wParam, lParam);
        if (IsWindow(combo) == FALSE) return 0;
      }
      break;
  }
  const LRESULT result = ComboCall(combo, message, wParam, lParam);
  if (message == WM_PAINT && (info = ComboInfo(container)) != nullptr && info->nfy != nullptr) {
    handled = 0;
    info->nfy(2, container, message, wParam, lParam, &handled);
  }
  return result;
}

LRESULT CALLBACK UIP_win32_CBoxEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND container = GetParent(GetParent(edit));
  WinInfo *info = ComboInfo(container);
  WNDPROC proc = g_cbox.editProc;
  auto own = [&](UINT m, WPARAM w, LPARAM l) {
    return proc != nullptr ? CallWindowProcA(proc, edit, m, w, l) : DefWindowProcA(edit, m, w, l);
  };
  uint32_t handled = 0;
  if (info != nullptr && info->nfy != nullptr) {
    info->nfy(0, container, message, wParam, lParam, &handled);
    if (handled != 0) return Consumed(message);
    info = ComboInfo(container);
  }
  bool taken = false;
  if ((GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) == 0 && info != nullptr) {
    uint32_t filtered = 0;
    UIP_win32_EditKeyFilter(edit, message, wParam, lParam, proc, &filtered,
                            reinterpret_cast<TEditExt *>(ExtOf(info)));
    taken = filtered != 0;
  }
  switch (message) {
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
      SendMessageA(container, message, wParam, lParam);
      if (EndsHere(wParam) || IsWindow(edit) == FALSE) return 0;
      break;
    case WM_MOUSEMOVE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      SendMessageA(container, message, wParam, lParam);
      if (IsWindow(edit) == FALSE) return 0;
      break;
    case WM_CHAR: {
      const ChoiceBoxRec *rec = EntityOf(info);
      if (rec != nullptr && (rec->userFlags & 1) != 0 && wParam < 256)
        wParam = static_cast<WPARAM>(std::toupper(static_cast<int>(wParam)));
      SendMessageA(container, message, wParam, lParam);
      if (EndsHere(wParam) || IsWindow(edit) == FALSE) return 0;
      break;
    }
    default:
      break;
  }
  const LRESULT result = taken ? 0 : own(message, wParam, lParam);
  if (message == WM_PAINT && (info = ComboInfo(container)) != nullptr && info->nfy != nullptr) {
    handled = 0;
    info->nfy(2, container, message, wParam, lParam, &handled);
  }
  return result;
}

// ------------------------------------------------------------ operations

int32_t UIP_win32_CBoxSetCurPos(WinInfo *info, int32_t index) {
  CBoxExt *ext = ExtOf(info);
  if (ext == nullptr) return 0;
  ext->curPos = index;
  return 1;
}

int32_t UIP_win32_CBoxGetCurPos(WinInfo *info) {
  CBoxExt *ext = ExtOf(info);
  return ext != nullptr ? ext->curPos : 0;
}

int32_t UIP_win32_CBoxGetCount(WinInfo *info) {
  HWND combo = ComboOf(info);
  if (combo == nullptr) return 0;
  const LRESULT count = ComboCall(combo, CB_GETCOUNT, 0, 0);
  return count >= 0 ? static_cast<int32_t>(count) : 0;
}

int32_t UIP_win32_CBoxInsertItem(WinInfo *info, const char *text, int32_t index) {
  HWND combo = ComboOf(info);
  if (combo == nullptr || text == nullptr) return 0;
  const LRESULT count = ComboCall(combo, CB_GETCOUNT, 0, 0);
  if (LimitReached(info, combo)) return 0;
  const WPARAM at = index >= 0 && index < count ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1);
  return ComboCall(combo, CB_INSERTSTRING, at, reinterpret_cast<LPARAM>(text)) >= 0 ? 1 : 0;
}

int32_t UIP_win32_CBoxClear(WinInfo *info) {
  HWND combo = ComboOf(info);
  if (combo == nullptr) return 0;
  ComboCall(combo, CB_RESETCONTENT, 0, 0);
  return 1;
}

int32_t UIP_win32_CBoxDeleteItem(WinInfo *info, int32_t index) {
  HWND combo = ComboOf(info);
  if (combo == nullptr || index < 0 || index >= UIP_win32_CBoxGetCount(info)) return 0;
  return ComboCall(combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0) != CB_ERR ? 1 : 0;
}

int32_t UIP_win32_CBoxSetCurSel(WinInfo *info, int32_t index) {
  HWND combo = ComboOf(info);
  if (combo == nullptr) return 0;
  return ComboCall(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0) != CB_ERR ? 1 : 0;
}

int32_t UIP_win32_CBoxItemTextLength(WinInfo *info, int32_t index) {
  HWND combo = ComboOf(info);
  if (combo == nullptr) return 0;
  const LRESULT length = ComboCall(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  return length >= 0 ? static_cast<int32_t>(length) : 0;
}

int32_t UIP_win32_CBoxGetItemText(WinInfo *info, int32_t index, char *buffer) {
  HWND combo = ComboOf(info);
  if (combo == nullptr || buffer == nullptr) return 0;
  const LRESULT length =
      ComboCall(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
  return length >= 0 ? static_cast<int32_t>(length) : 0;
}

int32_t UIP_win32_CBoxTextLength(WinInfo *info) {
  HWND combo = ComboOf(info);
  return combo != nullptr ? GetWindowTextLengthA(combo) : 0;
}

int32_t UIP_win32_CBoxGetText(WinInfo *info, int32_t size, char *buffer) {
  HWND combo = ComboOf(info);
  if (combo == nullptr || buffer == nullptr || size <= 0) return 0;
  return GetWindowTextA(combo, buffer, size);
}

int32_t UIP_win32_CBoxSetText(WinInfo *info, const char *text) {
  CBoxExt *ext = ExtOf(info);
  HWND combo = ComboOf(info);
  if (ext == nullptr || combo == nullptr) return 0;
  if (ext->editWnd != nullptr) {
    SetWindowTextA(ext->editWnd, text != nullptr ? text : "");
    return 1;
  }
  if (text == nullptr) return 1;
  return ComboCall(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)) != CB_ERR
             ? 1
             : 0;
}

int32_t UIP_win32_CBoxSetMaxLen(WinInfo *info, int32_t length) {
  HWND combo = ComboOf(info);
  if (combo == nullptr) return 0;
  ComboCall(combo, CB_LIMITTEXT, static_cast<WPARAM>(length), 0);
  return 1;
}

int32_t UIP_win32_CBoxGetCursorPos(WinInfo *info) {
  HWND combo = ComboOf(info);
  if (combo == nullptr) return 0;
  DWORD start = 0, end = 0;
  ComboCall(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int32_t>(end);
}

int32_t UIP_win32_CBoxSetCursorPos(WinInfo *info, int32_t position) {
  HWND combo = ComboOf(info);
  if (combo == nullptr) return -1;
  const auto at = static_cast<uint16_t>(position);
  ComboCall(combo, CB_SETEDITSEL, 0, MAKELPARAM(at, at));
  return 0;
}

int32_t UIP_win32_CBoxGetStyle(HWND window, uint32_t *style) {
  CBoxExt *ext = ExtOf(UIP_win32_win_info(window));
  if (ext == nullptr) return 0;
  if (ext->editWnd != nullptr && style != nullptr)
    *style = static_cast<uint32_t>(GetWindowLongA(ext->editWnd, GWL_STYLE));
  return 1;
}

int32_t UIP_win32_CBoxSetStyle(HWND window, uint32_t style) {
  CBoxExt *ext = ExtOf(UIP_win32_win_info(window));
  if (ext == nullptr) return 0;
  if (ext->editWnd != nullptr) SetWindowLongA(ext->editWnd, GWL_STYLE, static_cast<LONG>(style));
  return 1;
}

int32_t UIP_win32_CBoxExtendedOpt(HWND window, int32_t operation) {
  HWND combo = ComboOf(UIP_win32_win_info(window));
  if (combo == nullptr) return 0;
  static constexpr UINT kMessages[] = {WM_CUT, WM_COPY, WM_CLEAR, WM_PASTE, EM_UNDO};
  if (operation < 1 || operation > 5) return 0;
  SendMessageA(combo, kMessages[operation - 1], 0, 0);
  return 1;
}

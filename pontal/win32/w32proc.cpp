// The three-phase window-procedure protocol and the common message handler.
//
// The protocol is one routine: each toolkit class hands it its steps
// (w32proc.h). The common handler owns two process-wide values: the one
// control-colour brush alive at a time, replaced at every WM_CTLCOLOR*, and
// the window and update rectangle of the last WM_PAINT. Every other GDI
// object it makes lives within one message.
#include "pontal/win32/w32proc.h"

#include <cstdlib>
#include <map>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/database.h"
#include "pontal/db/uifocus.h"
#include "pontal/win32/w32accel.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32odraw.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32split.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

HBRUSH g_ctlColorBrush;
HWND g_lastPaintWindow;
RECT g_lastPaintRect;

std::map<uint32_t, uint8_t *(*)(WinInfo *)> &enter_flag_readers() {
  static std::map<uint32_t, uint8_t *(*)(WinInfo *)> readers;
  return readers;
}

constexpr bool is_private(UINT message) { return message >= 4025 && message <= 4055; }

// Result of a message a hook consumed: WM_QUERYENDSESSION answers 0, which
// refuses the system shutdown; every other message answers 1.
LRESULT consumed_result(UINT message) { return message == WM_QUERYENDSESSION ? 0 : 1; }

// Calls the record's hook in phase; the record is looked up again after the
// call whatever the hook answered, since a hook that ran an application
// handler may have destroyed the window.
void call_hook(uint32_t phase, HWND window, WinInfo *&info, UINT message, WPARAM wParam, LPARAM lParam,
               uint32_t *handled) {
  if (info == nullptr || info->nfy == nullptr) return;
  info->nfy(phase, window, message, wParam, lParam, handled);
  info = UIP_win32_win_info(window);
}

WinInfo *parent_info(HWND window) { return UIP_win32_win_info(GetParent(window)); }

int32_t window_type(const WinInfo *info) {
  const WindowExt *ext = UIP_win32_WindowExtOf(info);
  return ext != nullptr ? ext->winType : UIP_WINTYPE_TOPLEVEL;
}

WindowExt *owner_ext(HWND window) { return UIP_win32_WindowExtOf(UIP_win32_win_info(UIP_win32_GetOwnerWindow(window))); }

bool entity_visible(const WinInfo *info) {
  return DbRecord(static_cast<int32_t>(info->env), static_cast<Entno>(info->slot)) == nullptr ||
         DbIsVisible(static_cast<int32_t>(info->env), static_cast<Entno>(info->slot), 1) != 0;
}

EntType entity_kind(const WinInfo *info) {
  return DbKind(static_cast<int32_t>(info->env), static_cast<Entno>(info->slot));
}

// ---- phase 0 ----

LRESULT on_ctlcolor(HWND window, WinInfo *info, WPARAM wParam, LPARAM lParam, uint32_t *handled) {
  HWND control = reinterpret_cast<HWND>(lParam);
  const WinInfo *source = info;
  if (control != info->inner) {
    if (const WinInfo *own = UIP_win32_win_info(control)) source = own;
  }
  HDC dc = reinterpret_cast<HDC>(wParam);
  if (g_ctlColorBrush != nullptr) DeleteObject(g_ctlColorBrush);
  g_ctlColorBrush = UIP_win32_CreateBackBrush(dc, source);
  SetTextColor(dc, source->fgColor);
  SetBkColor(dc, source->bgColor);
  *handled = 1;
  (void)window;
  return reinterpret_cast<LRESULT>(g_ctlColorBrush);
}

void fill_with(HDC dc, HBRUSH brush, const RECT &r) {
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
  SelectObject(dc, old);
}

// The background brush of the parent's record, or of own when the parent
// has none.
HBRUSH parent_brush(HDC dc, HWND window, const WinInfo *own) {
  const WinInfo *parent = parent_info(window);
  return UIP_win32_CreateBackBrush(dc, parent != nullptr ? parent : own);
}

LRESULT on_paint(HWND window, WinInfo *info, uint32_t *handled) {
  g_lastPaintWindow = window;
  GetUpdateRect(window, &g_lastPaintRect, FALSE);
  if (info == nullptr) return 0;
  if (info->kind == UIP_WI_WINDOW && info->icon != nullptr && IsIconic(window)) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    DefWindowProcA(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (const WinInfo *parent = parent_info(window)) {
      RECT client;
      GetClientRect(window, &client);
      HBRUSH brush = UIP_win32_CreateBackBrush(dc, parent);
      fill_with(dc, brush, client);
      DeleteObject(brush);
    }
    DrawIcon(dc, 0, 0, info->icon);
    EndPaint(window, &ps);
    *handled = 1;
    return 0;
  }
  const RECT update = g_lastPaintRect;
  if (UIP_paint_backing_store(window, &update) == 1) {
    ValidateRect(window, &update);
    *handled = 1;
  }
  return 0;
}

LRESULT on_erase(HWND window, WinInfo *info, WPARAM wParam, uint32_t *handled) {
  if (IsIconic(window)) {
    *handled = 1;
    return 1;
  }
  if (info == nullptr || info->kind == UIP_WI_MDICLIENT) return 0;
  HDC dc = reinterpret_cast<HDC>(wParam);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH brush;
  const uint32_t kind = info->kind;
  if (kind == UIP_WI_CBOX || kind == UIP_WI_LBOX || kind == UIP_WI_SLIDER) {
    brush = parent_brush(dc, window, info);
  } else if (kind == UIP_WI_TAREA && info->pattern == 0) {
    const WgtRecord *rec = DbRecord(static_cast<int32_t>(info->env), static_cast<Entno>(info->slot));
    brush = rec != nullptr && rec->std.bg == 0 ? parent_brush(dc, window, info) : UIP_win32_CreateBackBrush(dc, info);
  } else if (kind == UIP_WI_PANEL || kind == UIP_WI_PTAB) {
    HBRUSH under = parent_brush(dc, window, info);
    fill_with(dc, under, client);
    DeleteObject(under);
    if (kind == UIP_WI_PTAB) {
      *handled = 1;
      return 1;
    }
    client.top += UIP_win32_GetPanelTitleOffset(window);
    brush = UIP_win32_CreateBackBrush(dc, info);
  } else {
    brush = UIP_win32_CreateBackBrush(dc, info);
  }
  fill_with(dc, brush, client);
  DeleteObject(brush);
  *handled = 1;
  return 1;
}

void on_showwindow(HWND window, WinInfo *info, WPARAM wParam, LPARAM lParam) {
  if (entity_kind(info) == KIND_WINDOW) {
    if (IsIconic(window) && lParam == 0) return;
    ShowOwnedPopups(window, wParam != 0 ? TRUE : FALSE);
  }
  UIP_win32_ApplyPending(window, info, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam), 1);
  UIP_release_backing_store(window);
}

LRESULT on_setcursor(HWND window, WPARAM wParam, LPARAM lParam, uint32_t *handled) {
  HWND under = reinterpret_cast<HWND>(wParam);
  const WinInfo *target = UIP_win32_win_info(under);
  if (target == nullptr || target->cursor == nullptr) return 0;
  if (entity_visible(target)) {
    if (entity_kind(target) == KIND_WINDOW && LOWORD(lParam) != HTCLIENT) return 0;
    SetCursor(target->cursor);
  }
  (void)window;
  *handled = 1;
  return 1;
}

void on_command(HWND window, WinInfo *&info, WPARAM wParam, LPARAM lParam) {
  HWND control = reinterpret_cast<HWND>(lParam);
  if (control == nullptr || !UIP_win32_IsContainerKind(info->kind)) return;
  WinInfo *ctl = UIP_win32_win_info(control);
  if (ctl != nullptr && UIP_win32_IsTextButtonKind(ctl->kind) && (ctl->flags & UIP_WIF_CAPTURED) != 0) {
    // Activated at the press already; a radio button is switched on instead.
    if (ctl->kind == UIP_WI_RADIO) SendMessageA(control, BM_SETCHECK, BST_CHECKED, 0);
    return;
  }
  SendMessageA(control, UIP_WM_BUTTON_COMMAND, wParam, lParam);
  info = UIP_win32_win_info(window);
}

void on_move(HWND window, WinInfo *info, LPARAM lParam) {
  info->x = static_cast<int16_t>(LOWORD(lParam));
  info->y = static_cast<int16_t>(HIWORD(lParam));
  if (info->kind == UIP_WI_SPANEL) {
    info->x -= 1;
    info->y -= 1;
  }
  if (info->kind == UIP_WI_WINDOW) {
    const int32_t type = window_type(info);
    RECT r;
    if (type == UIP_WINTYPE_MDICHILD) {
      RECT p;
      GetWindowRect(window, &r);
      GetWindowRect(GetParent(window), &p);
      info->x = r.left - p.left;
      info->y = r.top - p.top;
      info->fx = static_cast<float>(info->x);
      info->fy = static_cast<float>(info->y);
    } else if (type != UIP_WINTYPE_EMBEDDED) {
      GetWindowRect(window, &r);
      int32_t x = r.left;
      int32_t y = r.top;
      UIP_xcompat_AdjustPosition(window, info, &x, &y);
      info->x = x;
      info->y = y;
      info->fx = static_cast<float>(x);
      info->fy = static_cast<float>(y);
    }
  }
  UIP_win32_SplitterPaneChanged(window);
}

int32_t rounded(float v) { return static_cast<int32_t>(v + 0.5f); }

// Tells the direct children with records of a container's new client size:
// visible ones lay out again now, hidden ones keep the change pending (the
// first old size and the last new size) until they are shown.
// The children's moves repaint once, when the walk ends however it ends.
struct ChildMovesScope {
  UIP_ChildMoves batch;
  explicit ChildMovesScope(HWND container) { UIP_win32_BeginChildMoves(&batch, container); }
  ~ChildMovesScope() { UIP_win32_EndChildMoves(&batch); }
  ChildMovesScope(const ChildMovesScope &) = delete;
  ChildMovesScope &operator=(const ChildMovesScope &) = delete;
};

void relayout_children(HWND window, WinInfo *info, const int32_t sizes[4]) {
  const bool page = entity_kind(info) == KIND_PROPERTYPAGE;
  if (page) UIP_xcompat_BeginPageLayout(window);
  ChildMovesScope moves(window);
  HWND next = nullptr;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = next) {
    WinInfo *ci = UIP_win32_win_info(child);
    const bool skipped = ci == nullptr || UIP_xcompat_SkipChild(info, &child) != 0;
    // Taken before the child's handlers run: a child that destroys itself
    // has no next sibling any more.
    next = GetWindow(child, GW_HWNDNEXT);
    if (skipped) continue;
    const int32_t env = static_cast<int32_t>(ci->env);
    const Entno slot = static_cast<Entno>(ci->slot);
    const bool visible = DbRecord(env, slot) == nullptr || DbIsVisible(env, slot, 1) != 0 ||
                         DbKind(env, slot) == KIND_PROPERTYPAGESHIFT;
    const bool placement = (ci->state & UIP_WIS_PLACEMENT) != 0;
    if (!visible) {
      if (placement) continue;
      if ((ci->state & UIP_WIS_RELAYOUT) == 0) {
        ci->pending[0] = sizes[0];
        ci->pending[1] = sizes[1];
      }
      ci->pending[2] = sizes[2];
      ci->pending[3] = sizes[3];
      ci->state |= UIP_WIS_RELAYOUT;
      continue;
    }
    ci->state &= ~UIP_WIS_RELAYOUT;
    if (!placement) {
      int32_t copy[4] = {sizes[0], sizes[1], sizes[2], sizes[3]};
      SendMessageA(child, UIP_WM_RELAYOUT, 0, reinterpret_cast<LPARAM>(copy));
    } else {
      ci->state &= ~UIP_WIS_PLACEMENT;
      ci->fx = static_cast<float>(ci->pending[0]);
      ci->fy = static_cast<float>(ci->pending[1]);
      ci->fw = static_cast<float>(ci->pending[2]);
      ci->fh = static_cast<float>(ci->pending[3]);
      ci->x = ci->pending[0];
      ci->y = ci->pending[1];
      ci->w = ci->pending[2];
      ci->h = ci->pending[3];
      UIP_win32_MoveChild(child, ci->pending[0], ci->pending[1], ci->pending[2], ci->pending[3]);
    }
    // A child's handler may have destroyed the container.
    if (UIP_win32_win_info(window) != info) return;
  }
  if (page) UIP_xcompat_EndPageLayout(window);
}

void on_size(HWND window, WinInfo *&info, WPARAM wParam, LPARAM lParam) {
  const int32_t newW = static_cast<int16_t>(LOWORD(lParam));
  const int32_t newH = static_cast<int16_t>(HIWORD(lParam));
  if (newW < 1 || newH < 1) return;
  UIP_release_backing_store(window);
  if (wParam == SIZE_MINIMIZED) return;
  WindowExt *ext = UIP_win32_WindowExtOf(info);
  const bool embedded = info->kind == UIP_WI_WINDOW && window_type(info) == UIP_WINTYPE_EMBEDDED;
  const bool keepsClient = info->kind == UIP_WI_WINDOW && !embedded;
  int32_t oldW = info->w;
  int32_t oldH = info->h;
  if (keepsClient && ext != nullptr) {
    oldW = ext->clientW;
    oldH = ext->clientH;
  }
  if (!entity_visible(info)) return;
  RECT r;
  GetWindowRect(window, &r);
  int32_t outerW = r.right - r.left;
  int32_t outerH = r.bottom - r.top;
  UIP_xcompat_AdjustSize(window, info, &outerW, &outerH);
  info->x = rounded(info->fx);
  info->y = rounded(info->fy);
  info->w = outerW;
  info->h = outerH;
  info->state &= ~UIP_WIS_MOVING;
  // An MDI client without a geometry of its own follows its frame; its
  // zero float size is what says so, and is kept.
  const bool followsFrame = info->kind == UIP_WI_MDICLIENT && info->fw == 0.0f && info->fh == 0.0f;
  if (!followsFrame && outerW != rounded(info->fw)) info->fw = static_cast<float>(outerW);
  if (!followsFrame && outerH != rounded(info->fh)) info->fh = static_cast<float>(outerH);
  if (keepsClient && ext != nullptr) {
    ext->clientW = newW;
    ext->clientH = newH;
  }
  if (info->kind == UIP_WI_WINDOW || info->kind == UIP_WI_PANEL) {
    const int32_t sizes[4] = {oldW, oldH, newW, newH};
    relayout_children(window, info, sizes);
    info = UIP_win32_win_info(window);
    if (info == nullptr) return;
  }
  if (info->inner != nullptr && info->kind != UIP_WI_CBOX && info->kind != UIP_WI_SBUT)
    MoveWindow(info->inner, 0, 0, outerW, outerH, TRUE);
  UIP_win32_SplitterPaneChanged(window);
}

bool is_focus_control(uint32_t kind) {
  switch (kind) {
    case UIP_WI_SBAR: case UIP_WI_TEDIT: case UIP_WI_RICHEDIT: case UIP_WI_INPLACE_EDIT:
    case UIP_WI_TBUT: case UIP_WI_CHECKBOX: case UIP_WI_RADIO: case UIP_WI_CBOX: case UIP_WI_SBUT:
    case UIP_WI_PTAB: case UIP_WI_PSHIFT: case UIP_WI_LBOX: case UIP_WI_SLIDER: case UIP_WI_PUMENU:
    case UIP_WI_SPLITTER: case UIP_WI_DOCKSERVER: case UIP_WI_TOOLBAR: case UIP_WI_TREEVIEW:
    case UIP_WI_TAREA:
      return true;
    default:
      return false;
  }
}

// Remembers the control as its window's focus and keeps the default button's
// look: plain while another push button has the focus.
void on_control_focus(HWND window, const WinInfo *info) {
  WindowExt *ext = owner_ext(window);
  if (ext == nullptr) return;
  ext->focusCtl = window;
  WinInfo *def = UIP_win32_win_info(ext->defaultBtn);
  if (def == nullptr) return;
  const uint8_t before = def->flags;
  if (ext->defaultBtn == window || info->kind != UIP_WI_TBUT)
    def->flags &= static_cast<uint8_t>(~UIP_WIF_NODEFLOOK);
  else
    def->flags |= UIP_WIF_NODEFLOOK;
  if (def->flags != before) InvalidateRect(ext->defaultBtn, nullptr, TRUE);
}

LRESULT phase0(HWND window, WinInfo *&info, UINT message, WPARAM wParam, LPARAM lParam, uint32_t *handled) {
  switch (message) {
    case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN: case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      if (info != nullptr) return on_ctlcolor(window, info, wParam, lParam, handled);
      return 0;
    case WM_QUERYDRAGICON:
      if (info != nullptr && info->kind == UIP_WI_WINDOW && info->icon != nullptr) {
        *handled = 1;
        return reinterpret_cast<LRESULT>(info->icon);
      }
      return 0;
    case WM_DESTROY:
      UIP_win32_AccelDeleteClient(window);
      return 0;
    case WM_PAINT:
      return on_paint(window, info, handled);
    case WM_ERASEBKGND:
      return on_erase(window, info, wParam, handled);
    case WM_SYSCOLORCHANGE:
      for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
        PostMessageA(c, message, wParam, lParam);
      return 0;
    default:
      break;
  }
  if (info == nullptr) return 0;
  switch (message) {
    case WM_SHOWWINDOW:
      on_showwindow(window, info, wParam, lParam);
      break;
    case WM_SETCURSOR:
      return on_setcursor(window, wParam, lParam, handled);
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        UIP_win32_FocusNext(info, GetKeyState(VK_SHIFT) < 0 ? 0 : 1, nullptr);
        info = UIP_win32_win_info(window);
      } else if (info->kind == UIP_WI_RADIO &&
                 (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN)) {
        // The next radio button of the group takes the focus and is
        // switched on, its siblings off.
        if (HWND next = UIP_win32_NextRadio(info, wParam == VK_RIGHT || wParam == VK_DOWN ? 1 : 0)) {
          UIP_win32_GiveFocus(next);
          UIP_win32_SetRadio(next, 1);
          info = UIP_win32_win_info(window);
        }
      }
      break;
    case WM_COMMAND:
      on_command(window, info, wParam, lParam);
      break;
    case WM_MOVE:
      on_move(window, info, lParam);
      break;
    case WM_SIZE:
      on_size(window, info, wParam, lParam);
      break;
    case UIP_WM_RELAYOUT:
      if (lParam != 0)
        UIP_win32_RelayoutChild(window, info, reinterpret_cast<const int32_t *>(lParam), &info->fx, &info->fy,
                                &info->fw, &info->fh);
      break;
    case WM_SETFOCUS:
      if (is_focus_control(info->kind)) on_control_focus(window, info);
      break;
    case WM_DRAWITEM:
      if (lParam != 0) UIP_win32_DrawItem(reinterpret_cast<DRAWITEMSTRUCT *>(lParam));
      break;
    case WM_MEASUREITEM:
      UIP_win32_MenuItemOwnerDraw(window, message, wParam, lParam);
      break;
    default:
      break;
  }
  return 0;
}

// ---- phase 2 ----

LRESULT default_processing(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam) {
  if (info == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  if (info->origProc != nullptr) {
    if (message == WM_MDIREFRESHMENU && GetMenu(window) == nullptr) return 0;
    return CallWindowProcA(info->origProc, window, message, wParam, lParam);
  }
  if (info->kind == UIP_WI_WINDOW && window_type(info) == UIP_WINTYPE_MDICHILD)
    return DefMDIChildProcA(window, message, wParam, lParam);
  if (info->mdiClient != nullptr) return DefFrameProcA(window, info->mdiClient, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

void paint_frame(HWND window, const WinInfo *info) {
  const uint32_t kind = info->kind;
  RECT r;
  if (kind == UIP_WI_PANEL) {
    char label[256];
    GetWindowTextA(window, label, sizeof label);
    GetClientRect(window, &r);
    UIP_win32_DrawFrame(window, label, info->justify, &r, info->bgColor, info->fgColor, info->frameStyle);
  } else if (UIP_win32_IsEditKind(kind) || kind == UIP_WI_TAREA || kind == UIP_WI_TOOLBAR ||
             kind == UIP_WI_DOCKSERVER || (kind == UIP_WI_WINDOW && window_type(info) == UIP_WINTYPE_EMBEDDED)) {
    GetClientRect(window, &r);
    UIP_win32_DrawFrame(window, nullptr, 0, &r, info->bgColor, info->fgColor, info->frameStyle);
  } else if (info->inner != nullptr) {
    GetClientRect(info->inner, &r);
    UIP_win32_DrawFrame(info->inner, nullptr, 0, &r, info->bgColor, info->fgColor, info->frameStyle);
  }
}

void on_destroy(HWND window, WinInfo *info) {
  if (info->ext != nullptr) {
    if (info->extFree != nullptr)
      info->extFree(info->ext);
    else
      std::free(info->ext);
    info->ext = nullptr;
  }
  if (WindowExt *ext = owner_ext(window); ext != nullptr && ext->focusCtl == window) ext->focusCtl = nullptr;
  UIP_win32_free_win_info(window);
}

bool repaints_on_enable(uint32_t kind) {
  return kind == UIP_WI_PANEL || UIP_win32_IsEditKind(kind) || kind == UIP_WI_TAREA ||
         UIP_win32_IsTextButtonKind(kind) || kind == UIP_WI_CBOX || kind == UIP_WI_SBUT || kind == UIP_WI_SLIDER ||
         kind == UIP_WI_LBOX;
}

// Enter goes to the owner's default button and Escape to its cancel button,
// both as Enter, which the button's own procedure takes as activation.
void on_return_or_escape(HWND window, WinInfo *info, WPARAM key, LPARAM lParam) {
  if (key == VK_RETURN) {
    if (info->kind == UIP_WI_TBUT) return;
    if (UIP_win32_IsEditKind(info->kind) || info->kind == UIP_WI_CBOX || info->kind == UIP_WI_SBUT) {
      uint8_t *flag = UIP_win32_EnterFlagOf(info);
      if (flag != nullptr && *flag != 0) {
        *flag = 0;
        return;
      }
    }
  }
  const WindowExt *ext = owner_ext(window);
  if (ext == nullptr) return;
  HWND target = key == VK_RETURN ? ext->defaultBtn : ext->cancelBtn;
  if (target == nullptr || !IsWindowEnabled(target)) return;
  if (key == VK_RETURN && target == window) return;
  PostMessageA(target, WM_KEYDOWN, VK_RETURN, lParam);
}

void restore_focus(HWND window, WinInfo *info) {
  if (const WindowExt *ext = UIP_win32_WindowExtOf(info); ext != nullptr && ext->focusCtl != nullptr) {
    UIP_win32_GiveFocus(ext->focusCtl);
    return;
  }
  const int32_t env = static_cast<int32_t>(info->env);
  const Entno first = UIP_FindFirstFocusable(env, static_cast<Entno>(info->slot));
  const WgtRecord *rec = first != 0 ? DbRecord(env, first) : nullptr;
  if (rec != nullptr && rec->handle != nullptr) UIP_win32_GiveFocus(static_cast<HWND>(rec->handle));
  (void)window;
}

LRESULT phase2(HWND window, WinInfo *&info, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = is_private(message) ? 0 : default_processing(window, info, message, wParam, lParam);
  // The default processing may have destroyed the window.
  info = UIP_win32_win_info(window);
  if (info == nullptr) return result;
  switch (message) {
    case WM_PAINT:
      paint_frame(window, info);
      break;
    case WM_DESTROY:
      on_destroy(window, info);
      info = nullptr;
      break;
    case WM_ENABLE:
      if (repaints_on_enable(info->kind)) InvalidateRect(window, nullptr, FALSE);
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) on_return_or_escape(window, info, wParam, lParam);
      break;
    case WM_SETFOCUS:
      if (info->kind == UIP_WI_WINDOW) restore_focus(window, info);
      break;
    case WM_MDIACTIVATE:
      // Only the child being activated takes its focus back.
      if (info->kind == UIP_WI_WINDOW && reinterpret_cast<HWND>(lParam) == window) restore_focus(window, info);
      break;
    default:
      break;
  }
  return result;
}

}  // namespace

LRESULT UIP_win32_CommonHandler(uint32_t phase, HWND window, WinInfo *info, UINT message, WPARAM wParam,
                                LPARAM lParam, uint32_t *handled) {
  uint32_t ignored = 0;
  if (handled == nullptr) handled = &ignored;
  if (phase == 0) return phase0(window, info, message, wParam, lParam, handled);
  if (phase == 2) return phase2(window, info, message, wParam, lParam);
  return 0;
}

LRESULT UIP_win32_RunWindowProc(const UIP_WinProcSteps *steps, HWND window, UINT message, WPARAM wParam,
                                LPARAM lParam) {
  static const UIP_WinProcSteps kNone{};
  if (steps == nullptr) steps = &kNone;
  if (message == WM_NCCREATE || message == WM_CREATE) return DefWindowProcA(window, message, wParam, lParam);

  WinInfo *info = UIP_win32_win_info(window);
  uint32_t handled = 0;
  call_hook(0, window, info, message, wParam, lParam, &handled);
  if (handled != 0) return consumed_result(message);

  LRESULT result = 0;
  if (steps->before != nullptr && steps->before(window, info, message, wParam, lParam, &result) != 0)
    return result;
  info = UIP_win32_win_info(window);

  if (info == nullptr && steps->fallback != nullptr) {
    // No record: the class's own default processing, as for any window the
    // toolkit did not make.
    return CallWindowProcA(steps->fallback, window, message, wParam, lParam);
  }

  result = phase0(window, info, message, wParam, lParam, &handled);
  if (handled != 0) return result;
  if (message == WM_COMMAND) info = UIP_win32_win_info(window);

  bool classDone = false;
  if (steps->process != nullptr) {
    classDone = steps->process(window, info, message, wParam, lParam, &result) != 0;
    info = UIP_win32_win_info(window);
  }

  call_hook(1, window, info, message, wParam, lParam, &handled);
  if (handled != 0) return consumed_result(message);

  if (steps->afterHook != nullptr && steps->afterHook(window, info, message, wParam, lParam, &result) != 0)
    return result;
  info = UIP_win32_win_info(window);

  if (!classDone) result = phase2(window, info, message, wParam, lParam);

  info = UIP_win32_win_info(window);
  if (steps->after != nullptr) {
    steps->after(window, info, message, wParam, lParam, &result);
    info = UIP_win32_win_info(window);
  }

  call_hook(2, window, info, message, wParam, lParam, &handled);
  if (handled != 0) result = consumed_result(message);
  return result;
}

void UIP_win32_GetLastPaintRect(HWND *window, RECT *rect) {
  if (window != nullptr) *window = g_lastPaintWindow;
  if (rect != nullptr) *rect = g_lastPaintRect;
}

uint8_t *UIP_win32_EnterFlagOf(WinInfo *info) {
  if (info == nullptr) return nullptr;
  const auto reader = enter_flag_readers().find(info->kind);
  return reader != enter_flag_readers().end() ? reader->second(info) : nullptr;
}

void UIP_win32_SetEnterFlagReader(uint32_t kind, uint8_t *(*flagOf)(WinInfo *info)) {
  if (flagOf != nullptr)
    enter_flag_readers()[kind] = flagOf;
  else
    enter_flag_readers().erase(kind);
}

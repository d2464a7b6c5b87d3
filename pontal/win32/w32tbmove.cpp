// Moving, docking and floating a toolbar: the move gesture with its XOR
// outline drawn on a "DISPLAY" device context over every window, the search
// for a dock server under the mouse among the thread's windows, the drop and
// the regeneration of the toolbar in its new place, which the button edits
// use too. The old window is destroyed only once the new one exists.
#include <algorithm>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32dock.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32tbint.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/wgtgen.h"
#include "pontal/win32/wininfo.h"

namespace {

bool Alive(HWND window) { return window != nullptr && UIP_win32_win_info(window) != nullptr; }

HDC MakeScreenDC(HPEN *pen, COLORREF colour) {
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  if (dc == nullptr) return nullptr;
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (*pen == nullptr) *pen = CreatePen(PS_SOLID, 2, colour);
  SelectObject(dc, *pen);
  SetROP2(dc, R2_XORPEN);
  return dc;
}

void EndMove(HWND window) {
  ToolbarGestures &g = TbGestures();
  W32Api().SetKeyRedirectWindow(nullptr);
  if (g.moveState == 2 && g.moveDC != nullptr) UIP_win32_DrawXorOutline(g.moveDC, &g.moveOutline, g.moveThickness);
  if (g.moveDC != nullptr) DeleteDC(g.moveDC);
  g.moveDC = nullptr;
  g.moveState = 0;
  g.moveWindow = nullptr;
  if (GetCapture() == window) ReleaseCapture();
}

struct Search {
  RECT a, b;
  uint32_t flags;
  HWND found;
};

bool Meets(const RECT &r, const RECT &probe) {
  RECT out;
  return IntersectRect(&out, &r, &probe) != 0;
}

bool Matches(HWND window, const Search &s) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr || !IsWindowVisible(window)) return false;
  RECT r;
  GetWindowRect(window, &r);
  if (s.flags == 0xFFFFFFFFu) {
    return info->kind == UIP_WI_TOOLBAR && TbRecOf(info) != nullptr && UIP_win32_EntityShown(info) &&
           DbIsVisible(UIP_win32_EnvOf(info), UIP_win32_SlotOf(info), 0) != 0 && Meets(r, s.b);
  }
  if (info->kind != UIP_WI_DOCKSERVER) return false;
  const int32_t side = UIP_win32_GetDockSide(window);
  if ((side & 1) != 0) return (s.flags & TB_NOVERTICAL) == 0 && Meets(r, s.a);
  return (s.flags & TB_NOHORIZONTAL) == 0 && Meets(r, s.b);
}

bool SearchIn(HWND window, Search &s) {
  for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
    if (SearchIn(c, s)) return true;
  if (Matches(window, s)) {
    s.found = window;
    return true;
  }
  return false;
}

BOOL CALLBACK TopLevel(HWND window, LPARAM data) {
  auto *s = reinterpret_cast<Search *>(data);
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return TRUE;
  return SearchIn(window, *s) ? FALSE : TRUE;
}

}  // namespace

void UIP_win32_DrawXorOutline(HDC dc, const RECT *rect, int32_t thickness) {
  if (dc == nullptr || rect == nullptr) return;
  if (thickness <= 1) {
    Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    return;
  }
  RECT r = *rect;
  InflateRect(&r, -thickness, -thickness);
  for (int32_t i = 0; i < thickness; ++i) {
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    InflateRect(&r, 2, 2);
  }
}

HWND UIP_win32_FindWindowAt(const RECT *rect, POINT p, int32_t buttonWidth, int32_t buttonHeight, int32_t orientation,
                            uint32_t flags) {
  if (rect == nullptr) return nullptr;
  const int32_t w = buttonWidth, h = buttonHeight;
  Search s{};
  if (orientation == 1) {
    s.a = RECT{rect->left, p.y - h / 2, rect->right, p.y + h / 2};
  } else if (orientation == 2) {
    s.a = RECT{p.x - w / 2, rect->top, p.x + w / 2, rect->bottom};
  } else {
    s.a = RECT{p.x - w / 2, p.y - h / 2, p.x + w / 2, p.y + h / 2};
  }
  s.b = flags == 0xFFFFFFFFu ? *rect : s.a;
  s.flags = flags;
  EnumWindows(TopLevel, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND UIP_win32_FindDockTarget(POINT point, const RECT *rect, int32_t buttonWidth, int32_t buttonHeight,
                              uint32_t flags, int32_t *vertical) {
  HWND found = UIP_win32_FindWindowAt(rect, point, buttonWidth, buttonHeight, TbGestures().moveOrientation, flags);
  if (found != nullptr && UIP_win32_GetDockSide(found) == 0 && UIP_win32_win_info(found) != nullptr &&
      UIP_win32_win_info(found)->kind != UIP_WI_DOCKSERVER)
    found = GetParent(found);
  const WinInfo *info = UIP_win32_win_info(found);
  if (info == nullptr || info->kind != UIP_WI_DOCKSERVER) return nullptr;
  if (vertical != nullptr) *vertical = UIP_win32_GetDockSide(found) & 1;
  return found;
}

void UIP_win32_BeginToolbarMove(HWND toolbar, ToolbarRec *rec) {
  ToolbarGestures &g = TbGestures();
  const WinInfo *info = UIP_win32_win_info(toolbar);
  if (rec == nullptr || TbRecOf(info) != rec || g.moveState != 0) return;
  const uint32_t flags = rec->style;
  if ((flags & (TB_NOVERTICAL | TB_NOHORIZONTAL)) == (TB_NOVERTICAL | TB_NOHORIZONTAL) ||
      (flags & (TB_LOCKED | TB_PALETTE)) != 0)
    return;
  if (TbNotify(toolbar, TBN_MOVESTART, 1, 0, nullptr, 0) == 0 || !Alive(toolbar)) return;
  SetCapture(toolbar);
  g.moveState = 1;
  g.moveWindow = toolbar;
  GetWindowRect(toolbar, &g.moveStart);
  if (g.moveDC != nullptr) DeleteDC(g.moveDC);
  g.moveDC = MakeScreenDC(&g.movePen, RGB(255, 255, 255));
  const int32_t side = UIP_win32_GetDockSide(GetParent(toolbar));
  if ((flags & TB_FLOATING) != 0)
    g.moveOrientation = 0;
  else if (side != 0)
    g.moveOrientation = (side & 1) != 0 ? 1 : 2;
  W32Api().SetKeyRedirectWindow(toolbar);
}

int32_t UIP_win32_TrackToolbarMove(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam, WinInfo *,
                                   ToolbarRec *rec) {
  ToolbarGestures &g = TbGestures();
  if (g.moveState == 0 || g.moveWindow != toolbar) return 0;
  if ((message == WM_KEYDOWN && wParam == VK_ESCAPE) || message == WM_CAPTURECHANGED) {
    EndMove(toolbar);
    return 1;
  }
  if (message != WM_MOUSEMOVE || rec == nullptr) return 0;
  const POINT c{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  if (g.moveState == 1) {
    g.moveStartPoint = c;
    g.moveLastPoint = c;
    g.moveState = 2;
  } else {
    UIP_win32_DrawXorOutline(g.moveDC, &g.moveOutline, g.moveThickness);
  }
  POINT p = c;
  ClientToScreen(toolbar, &p);
  int32_t vertical = 0;
  const int32_t bw = TbButtonSize(static_cast<int32_t>(rec->layout2));
  const int32_t bh = TbButtonSize(static_cast<int32_t>(rec->layout1));
  HWND target = UIP_win32_FindDockTarget(p, &g.moveOutline, bw, bh, rec->style, &vertical);
  RECT outline;
  if (target != nullptr) {
    int32_t w = 0, h = 0;
    TbDockedSize(rec, vertical, &w, &h);
    outline = RECT{g.moveStart.left, g.moveStart.top, g.moveStart.left + w, g.moveStart.top + h};
    g.moveThickness = 1;
    g.moveOrientation = vertical != 0 ? 1 : 2;
    const POINT q{p.x - (g.moveLastPoint.x - g.moveStartPoint.x), p.y - (g.moveLastPoint.y - g.moveStartPoint.y)};
    if (q.x > outline.right) {
      outline.left = q.x - 4;
      outline.right = outline.left + w;
    }
    if (q.y > outline.bottom) {
      outline.top = q.y - 4;
      outline.bottom = outline.top + h;
    }
  } else {
    if (rec->layoutState1 == 0 && rec->layoutState2 == 0) {
      RECT grown = g.moveStart;
      AdjustWindowRectEx(&grown, TbWindowStyle(TB_FLOATING), FALSE, TbWindowExStyle(TB_FLOATING));
      rec->layoutState1 = static_cast<uint32_t>(grown.right - grown.left);
      rec->layoutState2 = static_cast<uint32_t>(grown.bottom - grown.top);
    }
    outline = RECT{g.moveStart.left, g.moveStart.top, g.moveStart.left + static_cast<int32_t>(rec->layoutState1),
                   g.moveStart.top + static_cast<int32_t>(rec->layoutState2)};
    g.moveThickness = 2;
    g.moveOrientation = 0;
  }
  g.moveLastPoint = c;
  OffsetRect(&outline, c.x - g.moveStartPoint.x, c.y - g.moveStartPoint.y);
  g.moveOutline = outline;
  UIP_win32_DrawXorOutline(g.moveDC, &g.moveOutline, g.moveThickness);
  return 1;
}

int32_t UIP_win32_EndToolbarMove(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam, WinInfo *info,
                                 ToolbarRec *rec) {
  ToolbarGestures &g = TbGestures();
  if (message != WM_LBUTTONUP || g.moveState == 0 || g.moveWindow != toolbar || rec == nullptr) return 0;
  UIP_win32_TrackToolbarMove(toolbar, WM_MOUSEMOVE, wParam, lParam, info, rec);
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  ClientToScreen(toolbar, &p);
  const int32_t bw = TbButtonSize(static_cast<int32_t>(rec->layout2));
  const int32_t bh = TbButtonSize(static_cast<int32_t>(rec->layout1));
  int32_t vertical = 0;
  HWND target = UIP_win32_FindDockTarget(p, &g.moveOutline, bw, bh, rec->style, &vertical);
  const uintptr_t self = UIP_win32_SlotOf(UIP_win32_win_info(toolbar));
  const uintptr_t answer =
      TbNotify(toolbar, TBN_MOVEDROP, 1, 0, nullptr, target != nullptr ? self : static_cast<uintptr_t>(-1));
  if (!Alive(toolbar)) return 1;
  RECT outline = g.moveOutline;
  EndMove(toolbar);
  if (answer == 0) return 0;
  target = UIP_win32_FindDockTarget(p, &outline, bw, bh, rec->style, &vertical);
  HWND newParent;
  if (target != nullptr) {
    rec->style &= ~TB_FLOATING;
    newParent = target;
  } else if ((rec->style & TB_FLOATING) != 0) {
    int32_t box[4] = {outline.left, outline.top, outline.right - outline.left, outline.bottom - outline.top};
    MoveWindow(toolbar, box[0], box[1], box[2], box[3], TRUE);
    UIP_win32_SetResBox(toolbar, box);
    return 0;
  } else {
    rec->style |= TB_FLOATING;
    newParent = GetDesktopWindow();
  }
  if (newParent != GetDesktopWindow()) MapWindowPoints(nullptr, newParent, reinterpret_cast<POINT *>(&outline), 2);
  if (target == nullptr) {
    // The frame lands on the outline: the toolbar's box is its client area.
    outline.left += GetSystemMetrics(SM_CXSIZEFRAME);
    outline.right -= GetSystemMetrics(SM_CXSIZEFRAME);
    outline.top += GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYSMCAPTION);
    outline.bottom -= GetSystemMetrics(SM_CYSIZEFRAME);
  } else {
    int32_t w = 0, h = 0;
    TbDockedSize(rec, vertical, &w, &h);
    outline.right = outline.left + w;
    outline.bottom = outline.top + h;
    UIP_win32_ArrangeDock(target, toolbar, 0, 0, &outline);
  }
  return TbRegenerate(toolbar, newParent, &outline) != nullptr ? 1 : 0;
}

HWND TbRegenerate(HWND toolbar, HWND newParent, const RECT *rect) {
  WinInfo *info = UIP_win32_win_info(toolbar);
  ToolbarRec *rec = TbRecOf(info);
  if (rec == nullptr) return nullptr;
  const int32_t env = UIP_win32_EnvOf(info);
  const Entno slot = UIP_win32_SlotOf(info);
  const uint32_t floatW = rec->layoutState1, floatH = rec->layoutState2;
  TbForgetWindow(toolbar);
  ShowWindow(toolbar, SW_HIDE);
  if (rect != nullptr) {
    rec->hd.box = ResBox{static_cast<int16_t>(rect->left), static_cast<int16_t>(rect->top),
                         static_cast<int16_t>(rect->right - rect->left), static_cast<int16_t>(rect->bottom - rect->top)};
  } else if ((rec->style & TB_FLOATING) != 0) {
    int32_t box[4];
    if (UIP_win32_GetToolbarRect(toolbar, box) == 0)
      rec->hd.box = ResBox{static_cast<int16_t>(box[0]), static_cast<int16_t>(box[1]), static_cast<int16_t>(box[2]),
                           static_cast<int16_t>(box[3])};
  }
  const WinInfo *parentInfo = UIP_win32_win_info(newParent);
  if (parentInfo != nullptr && parentInfo->kind == UIP_WI_DOCKSERVER) {
    const Entno server = UIP_win32_SlotOf(parentInfo);
    if (rec->hd.parent != server) {
      UnlinkCtrlWgt(env, slot);
      rec->hd.parent = server;
      DbLogEntity(env, KIND_TOOLBAR, 0, slot, 0, &rec->hd);
    }
    rec->dockServer = server;
  }
  // The entity forgets the old window so that generation makes a new one;
  // the old window goes only once the new one exists.
  rec->hd.handle = nullptr;
  rec->hd.genState = 1;
  DbGenToolbar(env, slot);
  rec = DbRecOfKind<ToolbarRec>(env, slot, KIND_TOOLBAR);
  HWND made = rec != nullptr ? static_cast<HWND>(rec->hd.handle) : nullptr;
  if (made == nullptr) {
    if (rec != nullptr && Alive(toolbar)) {
      rec->hd.handle = toolbar;
      rec->hd.genState = 5;
      ShowWindow(toolbar, SW_SHOWNA);
    }
    return nullptr;
  }
  if (Alive(toolbar)) {
    // The old window's destruction must not touch the entity now shown by
    // the new one.
    if (WinInfo *old = UIP_win32_win_info(toolbar)) old->nfy = nullptr;
    DestroyWindow(toolbar);
  }
  rec = DbRecOfKind<ToolbarRec>(env, slot, KIND_TOOLBAR);
  if (rec == nullptr) return made;
  if ((rec->style & TB_FLOATING) == 0) {
    rec->layoutState1 = floatW;
    rec->layoutState2 = floatH;
  } else {
    SetVisibilityResource(env, slot);
  }
  return made;
}

HWND UIP_win32_RegenerateToolbar(HWND toolbar, HWND newParent, ToolbarRec *rec, WinInfo *info, const RECT *rect) {
  if (rec == nullptr || TbRecOf(info) != rec || UIP_win32_win_info(toolbar) != info) return nullptr;
  return TbRegenerate(toolbar, newParent, rect);
}

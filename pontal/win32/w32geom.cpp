// Geometry of toolkit windows (see w32geom.h).
//
// A container's children are laid out again as one batch: moved without
// repainting, then the container invalidated once where they were and are
// (UIP_win32_BeginChildMoves), so a relayout costs time in proportion to the
// windows it moves.
//
// A hidden window is never moved: a new box or its parent's change of size
// waits in its record (UIP_WIS_PLACEMENT, UIP_WIS_RELAYOUT and `pending`)
// until it is shown. Everything that moves a window sets UIP_WIS_MOVING
// first; the WM_SIZE that follows clears it (the common handler). Any move
// may run application handlers that destroy windows, so records are looked
// up again after every move and message.
#include "pontal/win32/w32geom.h"

#include "platform/winuser.h"
#include "pontal/win32/w32dock.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32lbox.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32ptab.h"
#include "pontal/win32/w32sbut.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

// The client size of an object: what a top-level, owned or MDI-child window
// asked for, the outer size of anything else; GetClientRect for a window the
// toolkit did not make.
void ClientSize(HWND window, int32_t *width, int32_t *height) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) {
    RECT r{};
    GetClientRect(window, &r);
    *width = r.right;
    *height = r.bottom;
    return;
  }
  const int32_t type = UIP_win32_WindowTypeOf(info);
  const WindowExt *ext = UIP_win32_WindowExtOf(info);
  if (ext != nullptr && type >= UIP_WINTYPE_TOPLEVEL && type <= UIP_WINTYPE_MDICHILD) {
    *width = ext->clientW;
    *height = ext->clientH;
  } else {
    *width = info->w;
    *height = info->h;
  }
}

void SetFloats(WinInfo *info, const int32_t *box) {
  info->fx = static_cast<float>(box[0]);
  info->fy = static_cast<float>(box[1]);
  info->fw = static_cast<float>(box[2]);
  info->fh = static_cast<float>(box[3]);
}

void SetPixels(WinInfo *info, const int32_t *box) {
  info->x = box[0];
  info->y = box[1];
  info->w = box[2];
  info->h = box[3];
}

// Records a parent's change of size for a hidden window: the old size of
// the first change, the new size of the last.
void KeepRelayout(WinInfo *info, const int32_t *sizes) {
  if ((info->state & UIP_WIS_RELAYOUT) == 0) {
    info->pending[0] = sizes[0];
    info->pending[1] = sizes[1];
  }
  info->pending[2] = sizes[2];
  info->pending[3] = sizes[3];
  info->state |= UIP_WIS_RELAYOUT;
}

// Lays window out for sizes and tells its hook when both its rounded width
// and height changed (with notify). The record afterwards, null when gone.
WinInfo *RelayoutAndTell(HWND window, WinInfo *info, const int32_t *sizes, bool notify, bool *changed) {
  const int32_t w = UIP_win32_Round(info->fw);
  const int32_t h = UIP_win32_Round(info->fh);
  UIP_win32_RelayoutChild(window, info, sizes, &info->fx, &info->fy, &info->fw, &info->fh);
  info = UIP_win32_win_info(window);
  *changed = info != nullptr && UIP_win32_Round(info->fw) != w && UIP_win32_Round(info->fh) != h;
  if (*changed && notify) {
    UIP_win32_NotifyRelayout(window);
    info = UIP_win32_win_info(window);
  }
  return info;
}

bool IsMdiChild(const WinInfo *info) { return UIP_win32_WindowTypeOf(info) == UIP_WINTYPE_MDICHILD; }

// The innermost batch of child moves under way (one user-interface thread).
UIP_ChildMoves *g_childMoves = nullptr;

void AddToArea(RECT *area, const RECT &r) {
  RECT joined;
  UnionRect(&joined, area, &r);
  *area = joined;
}

}  // namespace

void UIP_win32_BeginChildMoves(UIP_ChildMoves *batch, HWND container) {
  if (batch == nullptr) return;
  batch->container = container;
  batch->area = RECT{0, 0, 0, 0};
  batch->moved = 0;
  batch->moving = nullptr;
  batch->outer = g_childMoves;
  g_childMoves = batch;
}

void UIP_win32_EndChildMoves(UIP_ChildMoves *batch) {
  if (batch == nullptr || g_childMoves != batch) return;
  g_childMoves = batch->outer;
  // A container that its parent's batch is moving is invalidated whole,
  // children included, when that batch ends.
  const bool coveredByOuter = batch->outer != nullptr && batch->outer->moving == batch->container;
  if (batch->moved != 0 && !coveredByOuter && IsWindow(batch->container))
    RedrawWindow(batch->container, &batch->area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void UIP_win32_MoveChild(HWND child, int32_t x, int32_t y, int32_t width, int32_t height) {
  HWND parent = GetParent(child);
  UIP_ChildMoves *batch = g_childMoves;
  while (batch != nullptr && batch->container != parent) batch = batch->outer;
  if (batch == nullptr || parent == nullptr) {
    MoveWindow(child, x, y, width, height, TRUE);
    return;
  }
  RECT old{};
  GetWindowRect(child, &old);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&old), 2);
  batch->moving = child;
  MoveWindow(child, x, y, width, height, FALSE);
  batch->moving = nullptr;
  AddToArea(&batch->area, old);
  AddToArea(&batch->area, RECT{x, y, x + width, y + height});
  batch->moved = 1;
}

int32_t UIP_win32_SetResizeFlags(HWND window, uint32_t flags) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  info->resizeFlags = flags;
  return 0;
}

int32_t UIP_win32_GetResizeFlags(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info != nullptr ? static_cast<int32_t>(info->resizeFlags) : -1;
}

void UIP_win32_RelayoutChild(HWND child, WinInfo *info, const int32_t *sizes, float *x, float *y, float *width,
                             float *height) {
  if (child == nullptr || info == nullptr || sizes == nullptr || x == nullptr || y == nullptr || width == nullptr ||
      height == nullptr)
    return;
  const int32_t ow = sizes[0], oh = sizes[1], nw = sizes[2], nh = sizes[3];
  if (ow == 0 || oh == 0) return;
  const float rx = static_cast<float>(nw) / static_cast<float>(ow);
  const float ry = static_cast<float>(nh) / static_cast<float>(oh);
  const uint32_t f = info->resizeFlags;
  const float fx = info->fx, fy = info->fy, fw = info->fw, fh = info->fh;

  // Each edge either keeps its distance to the parent's edge or scales; a
  // kept left (top) edge shifts the scaled right (bottom) edge with it.
  float l = (f & UIP_RZ_LEFT) != 0 ? fx : rx * fx;
  float r;
  if ((f & UIP_RZ_RIGHT) != 0)
    r = static_cast<float>(nw) - (static_cast<float>(ow) - (fx + fw));
  else
    r = (fx + fw) * rx - ((f & UIP_RZ_LEFT) != 0 ? rx * fx - l : 0.0f);
  float t = (f & UIP_RZ_TOP) != 0 ? fy : ry * fy;
  float b;
  if ((f & UIP_RZ_BOTTOM) != 0)
    b = static_cast<float>(nh) - (static_cast<float>(oh) - (fy + fh));
  else
    b = (fy + fh) * ry - ((f & UIP_RZ_TOP) != 0 ? ry * fy - t : 0.0f);
  if ((f & UIP_RZ_HEIGHT) != 0) {
    if ((f & UIP_RZ_BOTTOM) != 0)
      t = b - fh;
    else
      b = t + fh;
  }
  if ((f & UIP_RZ_WIDTH) != 0) {
    if ((f & UIP_RZ_RIGHT) != 0)
      l = r - fw;
    else
      r = l + fw;
  }

  const int32_t px = UIP_win32_Round(l), py = UIP_win32_Round(t);
  const int32_t pw = UIP_win32_Round(r - l), ph = UIP_win32_Round(b - t);
  if (pw < 1 || ph < 1) {
    // Too small to show: the window stays, but an edge anchored on the far
    // side keeps its size so that it grows back where it belongs.
    if ((f & UIP_RZ_RIGHT) != 0) *width = r - l;
    if ((f & UIP_RZ_BOTTOM) != 0) *height = b - t;
    return;
  }
  const bool same = px == UIP_win32_Round(fx) && py == UIP_win32_Round(fy) && pw == UIP_win32_Round(fw) &&
                    ph == UIP_win32_Round(fh);
  *x = l;
  *y = t;
  *width = r - l;
  *height = b - t;
  info->state |= UIP_WIS_MOVING;
  const int32_t env = UIP_win32_EnvOf(info);
  const Entno slot = UIP_win32_SlotOf(info);
  if (same) {
    // Same pixels: the window's own children still follow their parent.
    SendMessageA(child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pw, ph));
  } else {
    UIP_win32_MoveChild(child, px, py, pw, ph);
  }
  HWND parent = GetParent(child);
  if (IsMdiChild(UIP_win32_win_info(parent)) &&
      (GetWindowLongA(parent, GWL_STYLE) & (WS_BORDER | WS_DLGFRAME)) != 0)
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  if (UIP_win32_win_info(child) != nullptr && DbKind(env, slot) == KIND_PROPERTYSHEET) UIP_PTabRePosition(env, slot);
}

int32_t UIP_win32_ApplyPending(HWND window, WinInfo *info, uint32_t show, uint32_t status, uint32_t notify) {
  if (window == nullptr || info == nullptr || show == 0) return 0;
  bool changed = false;
  if ((info->state & UIP_WIS_RELAYOUT) != 0) {
    // A window shown inside a hidden parent waits for its own showing.
    if (!UIP_win32_EntityShown(info)) return 0;
    info->state &= ~UIP_WIS_RELAYOUT;
    if ((info->state & UIP_WIS_PLACEMENT) != 0) {
      int32_t box[4] = {info->pending[0], info->pending[1], info->pending[2], info->pending[3]};
      changed = UIP_win32_Round(info->fw) != box[2] || UIP_win32_Round(info->fh) != box[3];
      SetFloats(info, box);
      UIP_xcompat_AdjustPlacement(window, info, box);
      if (UIP_win32_EntityKind(info) == KIND_PROPERTYPAGETAB) SetPixels(info, box);
      info->state |= UIP_WIS_MOVING;
      info->state &= ~UIP_WIS_PLACEMENT;
      MoveWindow(window, box[0], box[1], box[2], box[3], TRUE);
      if (changed && notify != 0) UIP_win32_NotifyRelayout(window);
    } else if (UIP_win32_win_info(GetParent(window)) != nullptr) {
      const int32_t sizes[4] = {info->pending[0], info->pending[1], info->pending[2], info->pending[3]};
      RelayoutAndTell(window, info, sizes, notify != 0, &changed);
    }
    info = UIP_win32_win_info(window);
    if (info == nullptr) return changed ? 1 : 0;
  }
  if (UIP_win32_IsContainerKind(info->kind)) UIP_win32_ShowChildren(window, show, status);
  return changed ? 1 : 0;
}

void UIP_win32_ShowChildren(HWND container, uint32_t show, uint32_t status) {
  HWND next = nullptr;
  for (HWND child = GetWindow(container, GW_CHILD); child != nullptr; child = next) {
    next = GetWindow(child, GW_HWNDNEXT);
    const WinInfo *info = UIP_win32_win_info(child);
    if (info == nullptr) continue;
    HWND skipped = child;
    if (UIP_xcompat_SkipChild(UIP_win32_win_info(container), &skipped) != 0) continue;
    if ((info->state & UIP_WIS_RELAYOUT) != 0)
      SendMessageA(child, WM_SHOWWINDOW, show, static_cast<LPARAM>(status));
    else
      UIP_win32_ShowChildren(child, show, status);
  }
}

int32_t UIP_win32_NotifyRelayout(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  if (UIP_win32_EntityKind(info) != KIND_WINDOW && info->nfy != nullptr) {
    uint32_t handled = 0;
    info->nfy(1, window, UIP_WM_RELAYOUT, 0, 0, &handled);
  }
  return 0;
}

int32_t UIP_win32_ApplyResizeFlags(HWND child, HWND parent, const int32_t *oldBox) {
  if (child == nullptr || parent == nullptr || oldBox == nullptr) return -1;
  WinInfo *info = UIP_win32_win_info(child);
  if (info == nullptr) return -1;
  int32_t sizes[4] = {oldBox[2], oldBox[3], 0, 0};
  ClientSize(parent, &sizes[2], &sizes[3]);
  bool changed = false;
  if (UIP_win32_EntityShown(info)) {
    RelayoutAndTell(child, info, sizes, true, &changed);
    return 0;
  }
  if ((info->state & UIP_WIS_PLACEMENT) != 0) {
    const int32_t box[4] = {info->pending[0], info->pending[1], info->pending[2], info->pending[3]};
    changed = UIP_win32_Round(info->fw) != box[2] && UIP_win32_Round(info->fh) != box[3];
    SetFloats(info, box);
    SetPixels(info, box);
    info->state &= ~(UIP_WIS_PLACEMENT | UIP_WIS_RELAYOUT);
    MoveWindow(child, box[0], box[1], box[2], box[3], FALSE);
    if (changed) UIP_win32_NotifyRelayout(child);
    info = UIP_win32_win_info(child);
    if (info == nullptr) return 0;
  }
  KeepRelayout(info, sizes);
  return 0;
}

int32_t UIP_win32_GetResBox(HWND window, int32_t *box) {
  if (window == nullptr || box == nullptr) return -1;
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  if ((info->state & UIP_WIS_PLACEMENT) != 0) {
    for (int i = 0; i < 4; ++i) box[i] = info->pending[i];
  } else {
    box[0] = info->x;
    box[1] = info->y;
    box[2] = info->w;
    box[3] = info->h;
  }
  return 0;
}

int32_t UIP_win32_SetResBox(HWND window, const int32_t *box) {
  if (window == nullptr || box == nullptr) return -1;
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return 0;
  int32_t old[4] = {0, 0, 0, 0};
  UIP_win32_GetResBox(window, old);
  const int32_t wanted[4] = {box[0], box[1], box[2], box[3]};
  const bool dock = info->kind == UIP_WI_DOCKSERVER;
  info->state |= UIP_WIS_RELAYOUT | UIP_WIS_PLACEMENT;
  for (int i = 0; i < 4; ++i) info->pending[i] = wanted[i];
  if (UIP_win32_EntityShown(info)) {
    if (info->kind == UIP_WI_MDICLIENT) {
      // Showing an MDI client applies its placement (WM_SHOWWINDOW).
      ShowWindow(window, SW_HIDE);
      ShowWindow(window, SW_SHOWNA);
      InvalidateRect(window, nullptr, TRUE);
    } else {
      const int32_t type = UIP_win32_WindowTypeOf(info);
      int32_t changed;
      if (type >= UIP_WINTYPE_TOPLEVEL && type <= UIP_WINTYPE_MDICHILD) {
        changed = UIP_win32_ApplyPending(window, info, 1, 0, 1);
      } else {
        changed = UIP_win32_ApplyPending(window, info, 1, 0, 0);
        if (UIP_win32_win_info(window) != nullptr) SendMessageA(window, UIP_WM_RELAYOUT, 0, 0);
      }
      if (changed != 0 && UIP_win32_win_info(window) != nullptr) InvalidateRect(window, nullptr, TRUE);
    }
  }
  if (dock && UIP_win32_win_info(window) != nullptr) UIP_win32_AdjustDockNeighbours(window, wanted, old);
  return 0;
}

int32_t UIP_win32_SetClientSize(HWND window, int32_t width, int32_t height) {
  if (window == nullptr) return -1;
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr || IsZoomed(window)) return -1;
  RECT client{}, outer{};
  GetClientRect(window, &client);
  if (client.right == width && client.bottom == height) return 0;
  GetWindowRect(window, &outer);
  const int32_t box[4] = {info->x, info->y, width + (outer.right - outer.left) - client.right,
                          height + (outer.bottom - outer.top) - client.bottom};
  return UIP_win32_SetResBox(window, box);
}

int32_t UIP_win32_GetClientArea(HWND window, int32_t *rect) {
  if (window == nullptr || rect == nullptr || UIP_win32_win_info(window) == nullptr) return -1;
  rect[0] = 0;
  rect[1] = 0;
  ClientSize(window, &rect[2], &rect[3]);
  return 0;
}

int32_t UIP_win32_GetScreenRect(HWND window, int32_t *rect) {
  if (rect == nullptr) return -1;
  const WinInfo *info = UIP_win32_win_info(window);
  int32_t box[4];
  if (info == nullptr || UIP_win32_GetResBox(window, box) != 0) return -1;
  const int32_t type = UIP_win32_WindowTypeOf(info);
  if (type != UIP_WINTYPE_TOPLEVEL && type != UIP_WINTYPE_OWNED) {
    // Controls and embedded windows count from their owner window, MDI
    // children from their client's owner; the position itself is converted
    // through the native parent, so containers in between count too.
    HWND container = type == UIP_WINTYPE_MDICHILD ? window : info->owner;
    if (IsMdiChild(UIP_win32_win_info(container))) container = UIP_win32_GetOwnerWindow(GetParent(container));
    if (UIP_win32_win_info(container) == nullptr) return -1;
    POINT origin{0, 0};
    ClientToScreen(GetParent(window), &origin);
    box[0] += origin.x;
    box[1] += origin.y;
  }
  for (int i = 0; i < 4; ++i) rect[i] = box[i];
  return 0;
}

void UIP_win32_GetClientOffset(HWND window, int32_t *dx, int32_t *dy) {
  if (dx == nullptr || dy == nullptr) return;
  POINT origin{0, 0};
  RECT outer{};
  if (!ClientToScreen(window, &origin) || !GetWindowRect(window, &outer)) {
    *dx = 0;
    *dy = 0;
    return;
  }
  *dx = origin.x - outer.left;
  *dy = origin.y - outer.top;
}

int32_t UIP_win32_InvalidateRect(HWND window, const RECT *rect) {
  if (UIP_win32_win_info(window) == nullptr) return -1;
  InvalidateRect(window, rect, TRUE);
  return 0;
}

int32_t UIP_win32_UpdateObject(HWND window) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  if (info->kind == UIP_WI_LBOX) {
    UIP_win32_LBoxUpdate(info);
    UpdateWindow(window);
  } else if (info->kind == UIP_WI_SBUT) {
    UIP_win32_SButUpdate(window);
  } else {
    if (info->inner != nullptr) UpdateWindow(info->inner);
    UpdateWindow(window);
  }
  return 0;
}

int32_t UIP_win32_BringChildToTop(HWND window) {
  if (window == nullptr) return 0;
  BringWindowToTop(window);
  return 1;
}

void UIP_win32_ForceResize(HWND window) {
  if (WindowExt *ext = UIP_win32_WindowExtOf(UIP_win32_win_info(window))) ext->forceResize = 1;
}

// Dock servers (see w32dock.h): creation, the strip beside the owner, the
// arrangement of toolbars in rows, the owner's and neighbours' adjustment
// when a server's box changes, collapse when the last toolbar goes, and
// showing and hiding toolbars. The rows exist only during one arrangement.
// Setting a neighbour's box sets off the adjustment again; one guard per
// process turns that nested run into nothing.
#include "pontal/win32/w32dock.h"

#include <algorithm>
#include <vector>

#include "platform/winbase.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32tbint.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr char kDockClass[] = "UIP_DOCKSERVERCLASS";
enum : uint32_t { kVertical = 1, kLeft = 16, kRight = 32, kTop = 64, kBottom = 128 };

struct DockState {
  bool adjusting = false;  // the neighbour guard
};

DockState &Dock() {
  static DockState d;
  return d;
}

const WinInfo *ServerInfo(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info != nullptr && info->kind == UIP_WI_DOCKSERVER ? info : nullptr;
}

DockServerRec *ServerRec(const WinInfo *info) {
  if (info == nullptr) return nullptr;
  return DbRecOfKind<DockServerRec>(UIP_win32_EnvOf(info), UIP_win32_SlotOf(info), KIND_DOCKSERVER);
}

HWND OwnerWindow(const WinInfo *info, const DockServerRec *rec) {
  if (rec == nullptr || rec->owner == 0 || rec->owner > 0xFFFF) return nullptr;
  const WgtRecord *owner = DbRecord(UIP_win32_EnvOf(info), static_cast<Entno>(rec->owner));
  return owner != nullptr ? static_cast<HWND>(owner->handle) : nullptr;
}

// The owner's box: its window's resize box, else the stored one.
bool OwnerBox(const WinInfo *info, const DockServerRec *rec, int32_t *box) {
  if (rec == nullptr || rec->owner == 0 || rec->owner > 0xFFFF) return false;
  HWND window = OwnerWindow(info, rec);
  if (window != nullptr && UIP_win32_GetResBox(window, box) == 0) return true;
  const WgtRecord *owner = DbRecord(UIP_win32_EnvOf(info), static_cast<Entno>(rec->owner));
  if (owner == nullptr) return false;
  box[0] = owner->box.x;
  box[1] = owner->box.y;
  box[2] = owner->box.w;
  box[3] = owner->box.h;
  return true;
}

void SetBoxIfChanged(HWND window, const int32_t *box) {
  int32_t old[4] = {0, 0, 0, 0};
  if (UIP_win32_GetResBox(window, old) == 0 && old[0] == box[0] && old[1] == box[1] && old[2] == box[2] &&
      old[3] == box[3])
    return;
  UIP_win32_SetResBox(window, box);
}

// The server becomes its empty strip beside its owner.
void Collapse(HWND server) {
  const WinInfo *info = ServerInfo(server);
  const DockServerRec *rec = ServerRec(info);
  int32_t owner[4], strip[4];
  if (rec == nullptr || !OwnerBox(info, rec, owner)) return;
  UIP_win32_DockStripRect(rec->sideFlags, static_cast<int32_t>(rec->thickness), owner, strip);
  SetBoxIfChanged(server, strip);
}

struct Placed {
  HWND window;  // null: the toolbar being placed
  int32_t x, y, w, h;
};

void SortRow(std::vector<Placed> &row, bool vertical) {
  std::stable_sort(row.begin(), row.end(),
                   [vertical](const Placed &a, const Placed &b) { return vertical ? a.y < b.y : a.x < b.x; });
}

int32_t ProcStep(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  *result = 0;
  if (info == nullptr || message != WM_PARENTNOTIFY || LOWORD(wParam) != WM_DESTROY) return 0;
  HWND gone = reinterpret_cast<HWND>(lParam);
  bool others = false;
  for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
    if (c != gone && IsWindowVisible(c)) others = true;
  if (others)
    UIP_win32_ArrangeDock(window, gone, 0, 0, nullptr);
  else
    Collapse(window);
  return 0;
}

}  // namespace

void UIP_win32_DockStripRect(uint32_t sideFlags, int32_t thickness, const int32_t *ownerBox, int32_t *out) {
  if (ownerBox == nullptr || out == nullptr) return;
  const int32_t x = ownerBox[0], y = ownerBox[1], w = ownerBox[2], h = ownerBox[3];
  if ((sideFlags & kVertical) != 0) {
    out[0] = (sideFlags & kLeft) != 0 ? x - thickness : x + w;
    out[1] = y;
    out[2] = thickness;
    out[3] = h;
  } else {
    out[0] = x;
    out[1] = (sideFlags & kTop) != 0 ? y - thickness : y + h;
    out[2] = w;
    out[3] = thickness;
  }
}

int32_t UIP_win32_GetDockSide(HWND window) {
  const DockServerRec *rec = ServerRec(ServerInfo(window));
  return rec != nullptr ? static_cast<int32_t>(rec->sideFlags) : 0;
}

HWND UIP_win32_CreateDockServer(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                                int32_t height, NfyProc hook) {
  ToolbarGestures &g = TbGestures();
  if (!UIP_win32_RegisterControlClass(&g.dockClass, kDockClass, CS_DBLCLKS | CS_CLASSDC,
                                      UIP_win32_DockServerProc))
    return nullptr;
  HWND window = CreateWindowExA(0, kDockClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height,
                                parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(window);
  if (info == nullptr) {
    DestroyWindow(window);
    return nullptr;
  }
  UIP_win32_FillControlInfo(info, UIP_WI_DOCKSERVER, COLOR_WINDOW, COLOR_WINDOWTEXT, clientData, parent, x, y,
                            width, height, hook);
  info->justify = 0x24;
  ShowWindow(window, SW_SHOWNA);
  const DockServerRec *rec = ServerRec(info);
  if (rec == nullptr) return window;
  const uint32_t side = rec->sideFlags;
  uint32_t resize;
  if ((side & kVertical) != 0)
    resize = (side & kLeft) != 0 ? 0x35 : 0x36;
  else
    resize = (side & kTop) != 0 ? 0x53 : 0x63;
  UIP_win32_SetResizeFlags(window, resize);
  Collapse(window);
  return window;
}

LRESULT CALLBACK UIP_win32_DockServerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.process = ProcStep;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

int32_t UIP_win32_ArrangeDock(HWND server, HWND leaveOut, int32_t, int32_t, RECT *rect) {
  const WinInfo *info = ServerInfo(server);
  const DockServerRec *rec = ServerRec(info);
  if (rec == nullptr) return -1;
  const bool vertical = (rec->sideFlags & kVertical) != 0;
  const bool growsBack = vertical ? (rec->sideFlags & kLeft) == 0 : (rec->sideFlags & kTop) == 0;
  int32_t box[4] = {0, 0, 0, 0};
  UIP_win32_GetResBox(server, box);
  const int32_t env = UIP_win32_EnvOf(info);

  // Rows from the toolbars' far edges.
  std::vector<std::vector<Placed>> rows;
  for (HWND c = GetWindow(server, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    const WinInfo *child = UIP_win32_win_info(c);
    if (c == leaveOut || child == nullptr) continue;
    if (UIP_win32_EntityOf(child) != nullptr && DbIsVisible(env, UIP_win32_SlotOf(child), 0) == 0) continue;
    int32_t b[4];
    if (UIP_win32_GetResBox(c, b) != 0) continue;
    const int32_t far = vertical ? b[0] + b[2] : b[1] + b[3];
    const int32_t thick = vertical ? b[2] : b[3];
    const int32_t index = thick > 0 ? std::max(0, far / thick - 1) : 0;
    if (static_cast<size_t>(index) >= rows.size()) rows.resize(static_cast<size_t>(index) + 1);
    rows[static_cast<size_t>(index)].push_back(Placed{c, b[0], b[1], b[2], b[3]});
  }
  for (auto &row : rows) SortRow(row, vertical);
  const bool empty = std::all_of(rows.begin(), rows.end(), [](const auto &row) { return row.empty(); });

  if (empty) {
    if (rect == nullptr) return 0;
    const int32_t w0 = rect->right - rect->left, h0 = rect->bottom - rect->top;
    int32_t px = rect->left, py = rect->top;
    if (vertical) {
      px = 0;
      if (box[3] < rect->bottom) py = std::max(0, box[3] - h0);
    } else {
      py = 0;
      if (box[2] < rect->right) px = std::max(0, box[2] - w0);
    }
    *rect = RECT{px, py, px + w0, py + h0};
    const int32_t want = vertical ? w0 : h0;
    int32_t &thickness = vertical ? box[2] : box[3];
    if (thickness < want) {
      if (growsBack) (vertical ? box[0] : box[1]) -= want - thickness;
      thickness = want;
      UIP_win32_SetResBox(server, box);
    }
    return 0;
  }

  if (rect != nullptr) {
    const int32_t w0 = rect->right - rect->left, h0 = rect->bottom - rect->top;
    const int32_t p = vertical ? (rect->left + rect->right) / 2 : (rect->top + rect->bottom) / 2;
    const int32_t s = vertical ? w0 : h0;
    const Placed fresh{nullptr, rect->left, rect->top, w0, h0};
    int32_t a = s / 4, b = 3 * s / 4, c = s;
    for (size_t i = 0; i < rows.size(); ++i, a += s, b += s, c += s) {
      const bool last = i + 1 == rows.size();
      size_t joined;
      if (p < a) {
        if (i == 0) {
          rows.insert(rows.begin(), std::vector<Placed>{});
          joined = 0;
        } else {
          joined = i - 1;
        }
      } else if (p < b) {
        joined = i;
      } else if (p < c || last) {
        if (last) rows.emplace_back();
        joined = i + 1;
      } else {
        continue;
      }
      rows[joined].push_back(fresh);
      SortRow(rows[joined], vertical);
      break;
    }
  }
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto &row) { return row.empty(); }), rows.end());

  int32_t thick;
  if (rect != nullptr)
    thick = vertical ? rect->right - rect->left : rect->bottom - rect->top;
  else
    thick = vertical ? rows[0][0].w : rows[0][0].h;
  const int32_t length = vertical ? box[3] : box[2];
  for (size_t r = 0; r < rows.size(); ++r) {
    const int32_t rowAt = static_cast<int32_t>(r) * thick;
    int32_t total = 0;
    for (const Placed &t : rows[r]) total += vertical ? t.h : t.w;
    int32_t running = 0;
    for (size_t k = 0; k < rows[r].size(); ++k) {
      const Placed &t = rows[r][k];
      const int32_t own = vertical ? t.y : t.x, size = vertical ? t.h : t.w;
      int32_t pos = k == 0 || own > running ? own : running;
      if (pos + total > length) pos = length - total;
      pos = std::max(pos, running);
      total -= size;
      running = pos + size;
      if (t.window == nullptr) {
        *rect = vertical ? RECT{rowAt, pos, rowAt + thick, pos + size} : RECT{pos, rowAt, pos + size, rowAt + thick};
      } else {
        const int32_t placed[4] = {vertical ? rowAt : pos, vertical ? pos : rowAt, vertical ? thick : t.w,
                                   vertical ? t.h : thick};
        SetBoxIfChanged(t.window, placed);
      }
    }
  }
  const int32_t wanted = static_cast<int32_t>(rows.size()) * thick;
  int32_t &thickness = vertical ? box[2] : box[3];
  if (growsBack) (vertical ? box[0] : box[1]) -= wanted - thickness;
  thickness = wanted;
  if (ServerInfo(server) != nullptr) UIP_win32_SetResBox(server, box);
  return 0;
}

HWND UIP_win32_GetDockOwnerWindow(HWND server) {
  const WinInfo *info = ServerInfo(server);
  return OwnerWindow(info, ServerRec(info));
}

void UIP_win32_AdjustDockNeighbours(HWND server, const int32_t *newBox, const int32_t *oldBox) {
  DockState &d = Dock();
  const WinInfo *info = ServerInfo(server);
  const DockServerRec *rec = ServerRec(info);
  if (d.adjusting || rec == nullptr || newBox == nullptr || oldBox == nullptr) return;
  HWND ownerWindow = OwnerWindow(info, rec);
  int32_t owner[4];
  if (ownerWindow == nullptr || !OwnerBox(info, rec, owner)) return;
  d.adjusting = true;
  const uint32_t side = rec->sideFlags;
  const Entno ownerSlot = static_cast<Entno>(rec->owner);
  const int32_t env = UIP_win32_EnvOf(info);
  if ((side & kVertical) != 0) {
    const int32_t growth = newBox[2] - oldBox[2];
    owner[2] -= growth;
    if ((side & kLeft) != 0) owner[0] += growth;
  } else {
    const int32_t growth = newBox[3] - oldBox[3];
    owner[3] -= growth;
    if ((side & kTop) != 0) owner[1] += growth;
  }
  SetBoxIfChanged(ownerWindow, owner);
  UIP_win32_GetResBox(ownerWindow, owner);

  // The owner's dock servers among the server's siblings.
  std::vector<HWND> servers;
  HWND parent = GetParent(server);
  for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    const WinInfo *ci = ServerInfo(c);
    const DockServerRec *cr = ServerRec(ci);
    if (cr != nullptr && cr->owner == ownerSlot && UIP_win32_EnvOf(ci) == env) servers.push_back(c);
  }
  int32_t leftWidth = 0, rightWidth = 0;
  for (HWND c : servers) {
    const uint32_t s = static_cast<uint32_t>(UIP_win32_GetDockSide(c));
    int32_t b[4];
    if ((s & kVertical) == 0 || UIP_win32_GetResBox(c, b) != 0) continue;
    ((s & kRight) != 0 ? rightWidth : leftWidth) = b[2];
  }
  for (HWND c : servers) {
    const uint32_t s = static_cast<uint32_t>(UIP_win32_GetDockSide(c));
    int32_t b[4];
    if (UIP_win32_GetResBox(c, b) != 0) continue;
    if ((s & kVertical) != 0) {
      b[1] = owner[1];
      b[3] = owner[3];
      b[0] = (s & kRight) != 0 ? owner[0] + owner[2] : owner[0] - b[2];
    } else {
      b[0] = owner[0] - leftWidth;
      b[2] = owner[2] + leftWidth + rightWidth;
      b[1] = (s & kBottom) != 0 ? owner[1] + owner[3] : owner[1] - b[3];
    }
    SetBoxIfChanged(c, b);
  }
  d.adjusting = false;
}

int32_t UIP_win32_ShowToolbar(HWND toolbar, int32_t show) {
  WinInfo *info = UIP_win32_win_info(toolbar);
  if (info == nullptr || info->kind != UIP_WI_TOOLBAR) return -1;
  ShowWindow(toolbar, show != 0 ? SW_SHOWNA : SW_HIDE);
  info = UIP_win32_win_info(toolbar);
  if (info == nullptr) return 0;
  if (WgtRecord *rec = UIP_win32_EntityOf(info)) rec->std.visibility = show != 0 ? 0 : 1;
  if ((TbFlagsOf(info) & TB_FLOATING) != 0) return 0;
  HWND parent = GetParent(toolbar);
  if (ServerInfo(parent) == nullptr) return 0;
  if (show == 0 && UIP_win32_FirstVisibleWindow(GetWindow(parent, GW_CHILD)) == nullptr)
    Collapse(parent);
  else
    UIP_win32_ArrangeDock(parent, show == 0 ? toolbar : nullptr, 0, 0, nullptr);
  return 0;
}

HWND UIP_win32_FirstVisibleWindow(HWND window) {
  for (HWND w = window; w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w)) return w;
  return nullptr;
}

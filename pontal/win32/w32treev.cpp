// Tree views (see w32treev.h): creation, the container's procedure with the
// tree events and drag and drop, the tree control's subclass, auto-scroll,
// the plus-sign drag cursor and the item operations.
//
// Every tree event runs an application handler, which may delete items or
// destroy the whole tree view: after each one the container's extension is
// looked up again and nothing read before it is trusted. Item handles of a
// deleted item stay harmless, as the tree control answers unknown handles
// with failure.
#include "pontal/win32/w32treev.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32rsrc.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr char kClassName[] = "UIP_TREEVIEWCLASS";
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_CLASSDC;  // 67
constexpr DWORD kWindowStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;   // 0x50800000
constexpr size_t kTextMax = 1024;                                   // characters of a TreeItemDesc text

// Process-wide state of the tree views: the class, the tree control's own
// procedure, the drag cursor and the auto-scroll of the one drag there is.
struct TreeViewState {
  ATOM classAtom = 0;
  WNDPROC treeProc = nullptr;
  HIMAGELIST plusCursor = nullptr;  // made on the first copy drag, kept until the process ends
  // Auto-scroll: the container whose drag runs, the tree's window top and
  // bottom on the screen when it began, the slow zone's depth and the ticks
  // spent outside the tree.
  HWND scrolling = nullptr;
  LONG top = 0, bottom = 0;
  int margin = 0;
  uint32_t ticks = 0;
};
TreeViewState g_tv;

WinInfo *ContainerInfo(HWND container) {
  WinInfo *info = UIP_win32_win_info(container);
  return info != nullptr && info->kind == UIP_WI_TREEVIEW ? info : nullptr;
}

TreeViewExt *ExtOf(const WinInfo *info) {
  return info != nullptr && info->kind == UIP_WI_TREEVIEW ? static_cast<TreeViewExt *>(info->ext) : nullptr;
}

// The tree control of a container, null for any other window.
HWND TreeOf(HWND container) {
  const TreeViewExt *ext = UIP_win32_TreeViewExtOf(container);
  return ext != nullptr ? ext->tree : nullptr;
}

HTREEITEM Item(intptr_t item) { return reinterpret_cast<HTREEITEM>(item); }
intptr_t Word(HTREEITEM item) { return reinterpret_cast<intptr_t>(item); }

LRESULT Consumed(UINT message) { return message == WM_QUERYENDSESSION ? 0 : 1; }

bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

HTREEITEM Next(HWND tree, HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

bool Known(HWND tree, HTREEITEM item) {
  TVITEMA it{};
  it.mask = TVIF_HANDLE;
  it.hItem = item;
  return item != nullptr && SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)) != 0;
}

UINT StateOf(HWND tree, HTREEITEM item, UINT mask) {
  TVITEMA it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = item;
  it.stateMask = mask;
  return SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)) != 0 ? it.state & mask : 0;
}

// The text of a TreeItemDesc: at most its first 1024 characters.
std::string DescText(const TreeItemDesc &desc) {
  return std::string(desc.text, strnlen(desc.text, kTextMax));
}

// ---- Tree events ----

struct Answer {
  bool handled = false;  // a handler ran
  uintptr_t answer = 0;
};

// Hands one tree event to the container's handler.
Answer Raise(HWND container, uintptr_t reason, uintptr_t flag, HTREEITEM item, HTREEITEM second = nullptr,
             POINT point = {0, 0}, const char *text = nullptr) {
  std::array<uintptr_t, 8> words{reason,
                                 0,
                                 flag,
                                 reinterpret_cast<uintptr_t>(item),
                                 reinterpret_cast<uintptr_t>(second),
                                 static_cast<uintptr_t>(static_cast<intptr_t>(point.x)),
                                 static_cast<uintptr_t>(static_cast<intptr_t>(point.y)),
                                 reinterpret_cast<uintptr_t>(text)};
  Answer a;
  a.handled = W32Api().CallTreeViewHandler(container, words.data()) == 0;
  a.answer = words[1];
  return a;
}

// A refusal needs a handler that answered 0.
bool Refused(const Answer &a) { return a.handled && a.answer == 0; }

uintptr_t ExpandFlag(UINT action) {
  switch (action & 3) {
    case TVE_EXPAND: return 1;
    case TVE_TOGGLE: return 3;
    default: return 2;
  }
}

uintptr_t SelectFlag(UINT action) {
  switch (action) {
    case TVC_BYMOUSE: return 9;
    case TVC_BYKEYBOARD: return 10;
    default: return 8;
  }
}

// ---- Drag and drop ----

// The plus sign shown beside the drag image of a copy: a 32 x 32
// monochrome cursor, hot spot (4, 4), a 9 x 9 white square with a black
// border and a black plus at (12, 12).
HIMAGELIST PlusCursor() {
  if (g_tv.plusCursor != nullptr) return g_tv.plusCursor;
  constexpr int kSize = 32, kStride = 4, kLeft = 12, kSide = 9;
  std::array<uint8_t, kSize * kStride> andBits{}, xorBits{};
  andBits.fill(0xFF);
  for (int y = kLeft; y < kLeft + kSide; ++y)
    for (int x = kLeft; x < kLeft + kSide; ++x) {
      const int bit = 7 - (x & 7);
      const size_t at = static_cast<size_t>(y * kStride + x / 8);
      andBits[at] = static_cast<uint8_t>(andBits[at] & ~(1 << bit));
      const int cx = x - kLeft, cy = y - kLeft;
      const bool border = cx == 0 || cy == 0 || cx == kSide - 1 || cy == kSide - 1;
      const bool plus = (cx == kSide / 2 && cy >= 2 && cy <= kSide - 3) || (cy == kSide / 2 && cx >= 2 && cx <= kSide - 3);
      if (!border && !plus) xorBits[at] = static_cast<uint8_t>(xorBits[at] | (1 << bit));
    }
  HCURSOR cursor = CreateCursor(GetModuleHandleA(nullptr), 4, 4, kSize, kSize, andBits.data(), xorBits.data());
  if (cursor == nullptr) return nullptr;
  HIMAGELIST list = ImageList_Create(kSize, kSize, ILC_MASK, 1, 1);
  if (list != nullptr && ImageList_ReplaceIcon(list, -1, cursor) < 0) {
    ImageList_Destroy(list);
    list = nullptr;
  }
  DestroyCursor(cursor);
  g_tv.plusCursor = list;
  return list;
}

// Makes item the drop target, with the drag image hidden while the tree
// repaints.
void SetDropTarget(HWND tree, HTREEITEM item) {
  if (Next(tree, nullptr, TVGN_DROPHILITE) == item) return;
  ImageList_DragShowNolock(FALSE);
  SendMessageA(tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item));
  ImageList_DragShowNolock(TRUE);
}

void StopAutoScroll(HWND container) {
  KillTimer(container, UIP_TREE_SCROLL_TIMER);
  if (g_tv.scrolling == container) g_tv.scrolling = nullptr;
}

// Ends a drag of the container: timer, image drag, capture, drag image and
// drop target. The drag is marked over before the capture goes, so the
// capture change it causes finds nothing to end.
void EndDrag(HWND container, TreeViewExt *ext) {
  if (ext == nullptr || ext->dragImage == nullptr) return;
  StopAutoScroll(container);
  ImageList_EndDrag();
  HIMAGELIST image = ext->dragImage;
  ext->dragImage = nullptr;
  ext->draggedItem = nullptr;
  if (GetCapture() == container) ReleaseCapture();
  ImageList_Destroy(image);
  if (ext->tree != nullptr) SendMessageA(ext->tree, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
}

// A drag the tree control began: asks the handler, then drags the item's
// image under the pointer with the container holding the capture. 1 when
// refused.
LRESULT BeginDrag(HWND container, const NMTREEVIEWA &nm) {
  const bool copy = CtrlHeld();
  const HTREEITEM item = nm.itemNew.hItem;
  const POINT from = nm.ptDrag;
  const bool left = nm.hdr.code == TVN_BEGINDRAGA;
  if (Refused(Raise(container, UI_TREE_DRAG_BEGIN, copy ? 0 : 1, item, nullptr, from))) return 1;
  TreeViewExt *ext = UIP_win32_TreeViewExtOf(container);
  if (ext == nullptr || ext->tree == nullptr || ext->dragImage != nullptr) return 0;
  auto image = reinterpret_cast<HIMAGELIST>(
      SendMessageA(ext->tree, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
  if (image == nullptr) return 0;  // the item went away under the handler
  ext->draggedItem = item;
  ext->dragButton = left ? 1 : 0;
  ext->dragImage = image;
  ImageList_BeginDrag(image, 0, 0, 0);
  if (copy) ImageList_SetDragCursorImage(PlusCursor(), 0, 8, 8);
  POINT screen = from;
  ClientToScreen(ext->tree, &screen);
  ImageList_DragEnter(nullptr, screen.x, screen.y);
  SetCapture(container);
  RECT r;
  GetWindowRect(ext->tree, &r);
  g_tv.scrolling = container;
  g_tv.top = r.top;
  g_tv.bottom = r.bottom;
  g_tv.margin = GetSystemMetrics(SM_CYHSCROLL);
  g_tv.ticks = 0;
  SetTimer(container, UIP_TREE_SCROLL_TIMER, UIP_TREE_SCROLL_MS, nullptr);
  return 0;
}

// The item shown on the tree's last visible row.
HTREEITEM LastVisible(HWND tree) {
  HTREEITEM item = Next(tree, nullptr, TVGN_FIRSTVISIBLE);
  const auto count = static_cast<int>(SendMessageA(tree, TVM_GETVISIBLECOUNT, 0, 0));
  for (int i = 1; i < count && item != nullptr; ++i) {
    HTREEITEM next = Next(tree, item, TVGN_NEXTVISIBLE);
    if (next == nullptr) break;
    item = next;
  }
  return item;
}

// One auto-scroll tick: beyond the tree's bottom (top) the tree scrolls a
// line down (up), every tick in the fast zone and on the first of every
// three in the slow zone next to the tree; the last (first) visible item
// becomes the drop target.
void AutoScrollTick(HWND container, TreeViewExt *ext) {
  if (g_tv.scrolling != container || ext->tree == nullptr) return;
  POINT p;
  GetCursorPos(&p);
  if (p.y >= g_tv.top && p.y <= g_tv.bottom) return;
  const bool below = p.y > g_tv.bottom;
  const bool slow = below ? p.y <= g_tv.bottom + g_tv.margin : p.y >= g_tv.top - g_tv.margin;
  const bool scroll = !slow || g_tv.ticks % UIP_TREE_SLOW_TICKS == 0;
  ++g_tv.ticks;
  if (scroll) {
    ImageList_DragShowNolock(FALSE);
    SendMessageA(ext->tree, WM_VSCROLL, below ? SB_LINEDOWN : SB_LINEUP, 0);
    ImageList_DragShowNolock(TRUE);
  }
  SetDropTarget(ext->tree, below ? LastVisible(ext->tree) : Next(ext->tree, nullptr, TVGN_FIRSTVISIBLE));
}

// A pointer move with the container holding the drag: the image follows
// the pointer and the item under it becomes the drop target. False when
// the drag button was let go and the drag ended.
bool DragMove(HWND container, TreeViewExt *ext, WPARAM keys, LPARAM lParam) {
  const WPARAM button = ext->dragButton != 0 ? MK_LBUTTON : MK_RBUTTON;
  if ((keys & button) == 0) {
    EndDrag(container, ext);
    return false;
  }
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  ClientToScreen(container, &p);
  ImageList_DragMove(p.x, p.y);
  TVHITTESTINFO hit{};
  hit.pt = p;
  ScreenToClient(ext->tree, &hit.pt);
  SendMessageA(ext->tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  SetDropTarget(ext->tree, hit.hItem);
  return true;
}

// The release of the drag button over a drop target asks the handler and,
// on an answer of exactly 1, copies the dragged item after the target
// (moving it unless Ctrl is held), then tells the handler of the copy.
// Whatever happens the drag ends.
void Drop(HWND container, TreeViewExt *ext, UINT message) {
  const bool ours = (message == WM_LBUTTONUP) == (ext->dragButton != 0);
  const HTREEITEM dragged = ext->draggedItem;
  const HTREEITEM target = Next(ext->tree, nullptr, TVGN_DROPHILITE);
  if (ours && target != nullptr) {
    const bool copy = CtrlHeld();
    const Answer a = Raise(container, UI_TREE_DROP, copy ? 0 : 1, dragged, target);
    if (UIP_win32_TreeViewExtOf(container) == nullptr) return;
    if (a.handled && a.answer == 1) {
      const intptr_t made = UIP_win32_CopyTreeItem(container, Word(dragged), Word(target), copy ? 0 : 1);
      if (made > 0) Raise(container, UI_TREE_DROPPED, 0, Item(made), dragged);
    }
  }
  EndDrag(container, UIP_win32_TreeViewExtOf(container));
}

// ---- The tree control's notifications ----

// A click on a check box: the handler hears of the new state first and may
// refuse it (1); otherwise the descendants take the state, each told to the
// handler, and the tree control toggles the item itself.
LRESULT CheckClicked(HWND container, HWND tree) {
  const DWORD pos = GetMessagePos();
  TVHITTESTINFO hit{};
  hit.pt = POINT{static_cast<int16_t>(LOWORD(pos)), static_cast<int16_t>(HIWORD(pos))};
  ScreenToClient(tree, &hit.pt);
  SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  if (hit.hItem == nullptr || (hit.flags & TVHT_ONITEMSTATEICON) == 0) return 0;
  const int32_t state = UIP_win32_GetTreeItemCheckState(container, Word(hit.hItem)) <= 0 ? 1 : 0;
  if (Refused(Raise(container, UI_TREE_CHECK_CHANGED, static_cast<uintptr_t>(state), hit.hItem, nullptr, hit.pt)))
    return 1;
  tree = TreeOf(container);
  if (tree == nullptr) return 1;
  HTREEITEM child = Next(tree, hit.hItem, TVGN_CHILD);
  while (child != nullptr && (tree = TreeOf(container)) != nullptr) {
    HTREEITEM next = Next(tree, child, TVGN_NEXT);
    UIP_win32_SetTreeItemCheckState(container, Word(child), state);
    child = next;
  }
  return TreeOf(container) != nullptr ? 0 : 1;
}

LRESULT EndLabelEdit(HWND container, const NMTVDISPINFOA &di) {
  if (di.item.pszText == nullptr) return 0;  // cancelled
  const std::string text(di.item.pszText, strnlen(di.item.pszText, kTextMax));
  const HTREEITEM item = di.item.hItem;
  if (Refused(Raise(container, UI_TREE_EDIT_END, 0, item, nullptr, POINT{0, 0}, text.c_str()))) return 0;
  if (HWND tree = TreeOf(container)) {
    TVITEMA it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = item;
    it.pszText = const_cast<char *>(text.c_str());
    SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  }
  return 0;
}

// The tree events of one notification: the refusal (1, or 0 for a label
// edit's end), else what the default processing answers.
LRESULT OnNotify(HWND container, const NMHDR &hdr, WPARAM wParam, LPARAM lParam) {
  const auto &nm = reinterpret_cast<const NMTREEVIEWA &>(hdr);
  const auto &di = reinterpret_cast<const NMTVDISPINFOA &>(hdr);
  switch (hdr.code) {
    case NM_CLICK:
      return CheckClicked(container, hdr.hwndFrom);
    case TVN_ENDLABELEDITA:
      return EndLabelEdit(container, di);
    case TVN_BEGINLABELEDITA:
      return Refused(Raise(container, UI_TREE_EDIT_BEGIN, 0, di.item.hItem)) ? 1 : 0;
    case TVN_BEGINDRAGA:
    case TVN_BEGINRDRAGA:
      return BeginDrag(container, nm);
    case TVN_ITEMEXPANDEDA:
      Raise(container, UI_TREE_EXPANDED, ExpandFlag(nm.action), nm.itemNew.hItem, nullptr, nm.ptDrag);
      break;
    case TVN_ITEMEXPANDINGA:
      if (Refused(Raise(container, UI_TREE_EXPANDING, ExpandFlag(nm.action), nm.itemNew.hItem, nullptr, nm.ptDrag)))
        return 1;
      break;
    case TVN_SELCHANGEDA:
      Raise(container, UI_TREE_SELECTED, SelectFlag(nm.action), nm.itemNew.hItem, nm.itemOld.hItem, nm.ptDrag);
      if (nm.action == TVC_BYMOUSE && ContainerInfo(container) != nullptr) {
        // The tree kept the press to itself: the container reports a release.
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(container, &p);
        PostMessageA(container, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
      }
      break;
    case TVN_SELCHANGINGA:
      if (Refused(Raise(container, UI_TREE_SELECTING, SelectFlag(nm.action), nm.itemNew.hItem, nm.itemOld.hItem,
                        nm.ptDrag)))
        return 1;
      break;
    default:
      break;
  }
  if (ContainerInfo(container) == nullptr) return 0;
  return DefWindowProcA(container, WM_NOTIFY, wParam, lParam);
}

// ---- The container's steps ----

int32_t BeforeCommon(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  TreeViewExt *ext = ExtOf(info);
  if (ext == nullptr || ext->tree == nullptr) return 0;
  switch (message) {
    case WM_SYSCOLORCHANGE:
    case WM_ERASEBKGND:
      info->bgColor = GetSysColor(COLOR_WINDOW);
      info->fgColor = GetSysColor(COLOR_WINDOWTEXT);
      if (ext->imageList != nullptr) ImageList_SetBkColor(ext->imageList, info->bgColor);
      if (message == WM_SYSCOLORCHANGE) PostMessageA(ext->tree, message, wParam, lParam);
      return 0;
    case WM_CTLCOLOREDIT:
      // The label editor keeps the system's colours.
      *result = DefWindowProcA(window, message, wParam, lParam);
      return 1;
    case WM_NOTIFY: {
      const auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
      if (hdr == nullptr || hdr->hwndFrom != ext->tree) return 0;
      *result = OnNotify(window, *hdr, wParam, lParam);
      return 1;
    }
    default:
      return 0;
  }
}

int32_t Process(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  TreeViewExt *ext = ExtOf(info);
  if (ext == nullptr || ext->tree == nullptr) return 0;
  switch (message) {
    case WM_TIMER:
      if (wParam == UIP_TREE_SCROLL_TIMER && ext->dragImage != nullptr) AutoScrollTick(window, ext);
      return 0;
    case WM_DESTROY:
      EndDrag(window, ext);
      StopAutoScroll(window);
      if (ext->imageList != nullptr) ImageList_Destroy(ext->imageList);
      ext->imageList = nullptr;
      return 0;
    case WM_SIZE: {
      RECT client;
      GetClientRect(window, &client);
      MoveWindow(ext->tree, 0, 0, client.right, client.bottom, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (ext->dragImage == nullptr || DragMove(window, ext, wParam, lParam)) return 0;
      *result = 0;
      return 1;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (ext->dragImage != nullptr) Drop(window, ext, message);
      return 0;
    case WM_CAPTURECHANGED:
      // A drag whose capture was taken away cannot see its release.
      if (ext->dragImage != nullptr && reinterpret_cast<HWND>(lParam) != window) EndDrag(window, ext);
      return 0;
    default:
      return 0;
  }
}

const UIP_WinProcSteps kSteps{BeforeCommon, Process, nullptr, nullptr, nullptr};

bool RegisterTreeClass() {
  return UIP_win32_RegisterControlClass(&g_tv.classAtom, kClassName, kClassStyle, UIP_win32_TreeViewProc);
}

DWORD TreeStyle(uint32_t options) {
  DWORD style = TVS_SHOWSELALWAYS;
  if (options & UI_TREE_LINES) style |= TVS_HASLINES;
  if (options & UI_TREE_EDIT_LABELS) style |= TVS_EDITLABELS;
  if (options & UI_TREE_BUTTONS) style |= TVS_HASBUTTONS;
  if (options & UI_TREE_ROOT_LINES) style |= TVS_LINESATROOT;
  if (options & UI_TREE_CHECK_BOXES) style |= TVS_CHECKBOXES;
  return style;
}

// Sets the check box of item to state (0, 1) and tells the handler: 0, or
// -1 when the tree does not take it.
int32_t SetOneCheck(HWND container, HWND tree, HTREEITEM item, int32_t state) {
  TVITEMA it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = item;
  it.stateMask = TVIS_STATEIMAGEMASK;
  it.state = INDEXTOSTATEIMAGEMASK(state + 1);
  const bool set = SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it)) != 0;
  if (set) Raise(container, UI_TREE_CHECK_CHANGED, static_cast<uintptr_t>(state), item);
  return set ? 0 : -1;
}

// Copies item (text, images, data) as a child of parent after after, then
// its children below the copy: the copy, or null.
HTREEITEM CopyBranch(HWND tree, HTREEITEM item, HTREEITEM parent, HTREEITEM after) {
  char text[kTextMax + 1] = "";
  TVITEMA it{};
  it.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = text;
  it.cchTextMax = sizeof text;
  if (SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)) == 0) return nullptr;
  TVINSERTSTRUCTA ins{};
  ins.hParent = parent;
  ins.hInsertAfter = after;
  ins.item = it;
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  auto copy = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  if (copy == nullptr) return nullptr;
  for (HTREEITEM c = Next(tree, item, TVGN_CHILD); c != nullptr; c = Next(tree, c, TVGN_NEXT))
    CopyBranch(tree, c, copy, TVI_LAST);
  return copy;
}

}  // namespace

TreeViewExt *UIP_win32_TreeViewExtOf(HWND container) { return ExtOf(UIP_win32_win_info(container)); }

HWND UIP_win32_CreateTreeView(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                              int32_t height, NfyProc hook, int32_t iconSize, uint32_t options) {
  InitCommonControls();
  if (!RegisterTreeClass()) return nullptr;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND container =
      CreateWindowExA(0, kClassName, "", kWindowStyle, x, y, width, height, parent, nullptr, instance, nullptr);
  if (container == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(container);
  if (info == nullptr) return container;
  UIP_win32_FillControlInfo(info, UIP_WI_TREEVIEW, COLOR_WINDOW, COLOR_WINDOWTEXT, clientData, parent, x, y,
                            width, height, hook);
  auto *ext = static_cast<TreeViewExt *>(std::calloc(1, sizeof(TreeViewExt)));
  if (ext == nullptr) return container;
  info->ext = ext;
  // The tree fills the container's client area, inside its border.
  RECT client;
  GetClientRect(container, &client);
  HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", TreeStyle(options) | kWindowStyle, 0, 0, client.right,
                              client.bottom, container, nullptr, instance, nullptr);
  if (tree == nullptr) return container;
  info->inner = tree;
  ext->imageList = iconSize > 0 ? ImageList_Create(iconSize, iconSize, ILC_MASK | ILC_COLOR32, 5, 1) : nullptr;
  if (ext->imageList != nullptr) {
    ImageList_SetBkColor(ext->imageList, info->bgColor);
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(ext->imageList));
  }
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UIP_win32_TreeSubclassProc)));
  if (previous != UIP_win32_TreeSubclassProc) g_tv.treeProc = previous;
  ext->tree = tree;
  return container;
}

LRESULT CALLBACK UIP_win32_TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE || message == WM_NCCREATE) return DefWindowProcA(window, message, wParam, lParam);
  // Until the tree exists the container answers nothing; its destruction
  // still frees the record.
  if (TreeOf(window) == nullptr && message != WM_DESTROY) return 0;
  return UIP_win32_RunWindowProc(&kSteps, window, message, wParam, lParam);
}

LRESULT CALLBACK UIP_win32_TreeSubclassProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC own = g_tv.treeProc;
  if (own == nullptr) return DefWindowProcA(tree, message, wParam, lParam);
  HWND container = GetParent(tree);
  WinInfo *info = ContainerInfo(container);
  uint32_t handled = 0;
  if (info != nullptr && info->nfy != nullptr) {
    info->nfy(0, container, message, wParam, lParam, &handled);
    if (handled != 0) return Consumed(message);
    info = ContainerInfo(container);
  }
  if (message == WM_ERASEBKGND && info != nullptr && wParam != 0) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT r;
    GetClientRect(tree, &r);
    HBRUSH brush = UIP_win32_CreateBackBrush(dc, info);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    SetBkColor(dc, info->bgColor);
  }
  if (info != nullptr && info->nfy != nullptr) {
    handled = 0;
    info->nfy(1, container, message, wParam, lParam, &handled);
    if (handled != 0) return Consumed(message);
  }
  switch (message) {
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
    case WM_NCRBUTTONDOWN: case WM_NCRBUTTONUP: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONUP:
      return 0;
    default:
      break;
  }
  if (message != WM_NCDESTROY && IsWindow(tree) == FALSE) return 0;
  return CallWindowProcA(own, tree, message, wParam, lParam);
}

// ---- Item operations ----

intptr_t UIP_win32_AddTreeItem(HWND container, intptr_t parent, const TreeItemDesc *item, intptr_t position) {
  HWND tree = TreeOf(container);
  if (tree == nullptr || item == nullptr) return -1;
  const std::string text = DescText(*item);
  TVINSERTSTRUCTA ins{};
  ins.hParent = parent == -1 ? TVI_ROOT : Item(parent);
  ins.hInsertAfter = position == 0 ? TVI_FIRST : position == 1 ? TVI_LAST : Item(position);
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  ins.item.pszText = const_cast<char *>(text.c_str());
  ins.item.iImage = item->image;
  ins.item.iSelectedImage = item->selectedImage;
  ins.item.lParam = static_cast<LPARAM>(item->data);
  const auto made = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  if (made != nullptr && item->flags != 0) UIP_win32_SetTreeItemData(container, Word(made), item);
  return Word(made);
}

int32_t UIP_win32_DeleteTreeItem(HWND container, intptr_t item) {
  WinInfo *info = ContainerInfo(container);
  TreeViewExt *ext = ExtOf(info);
  if (ext == nullptr || ext->tree == nullptr) return -1;
  if (item == -2) {
    // A fresh, empty image list of the same size.
    int cx = 0, cy = 0;
    if (ext->imageList == nullptr || !ImageList_GetIconSize(ext->imageList, &cx, &cy)) return 0;
    HIMAGELIST fresh = ImageList_Create(cx, cy, ILC_MASK | ILC_COLOR32, 5, 1);
    if (fresh == nullptr) return 0;
    ImageList_SetBkColor(fresh, info->bgColor);
    SendMessageA(ext->tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(fresh));
    ImageList_Destroy(ext->imageList);
    ext->imageList = fresh;
    return 0;
  }
  SendMessageA(ext->tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item == -1 ? TVI_ROOT : Item(item)));
  return 0;
}

intptr_t UIP_win32_CopyTreeItem(HWND container, intptr_t item, intptr_t target, int32_t deleteSource) {
  HWND tree = TreeOf(container);
  if (tree == nullptr) return -1;
  if (!Known(tree, Item(item)) || !Known(tree, Item(target))) return 0;
  HTREEITEM parent = Next(tree, Item(target), TVGN_PARENT);
  for (HTREEITEM p = parent; p != nullptr; p = Next(tree, p, TVGN_PARENT))
    if (p == Item(item)) return 0;
  HTREEITEM copy = CopyBranch(tree, Item(item), parent != nullptr ? parent : TVI_ROOT, Item(target));
  if (copy != nullptr && deleteSource == 1) SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Item(item)));
  return Word(copy);
}

intptr_t UIP_win32_GetTreeItemFromPos(HWND container, int32_t x, int32_t y, uint32_t *flags) {
  HWND tree = TreeOf(container);
  if (tree == nullptr) return -1;
  TVHITTESTINFO hit{};
  hit.pt = POINT{x, y};
  SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  static constexpr std::array<std::pair<UINT, uint32_t>, 11> kFlags{{
      {TVHT_ABOVE, UI_TREE_HIT_ABOVE},
      {TVHT_BELOW, UI_TREE_HIT_BELOW},
      {TVHT_NOWHERE, UI_TREE_HIT_NOWHERE},
      {TVHT_ONITEMBUTTON, UI_TREE_HIT_BUTTON},
      {TVHT_ONITEMICON, UI_TREE_HIT_ICON},
      {TVHT_ONITEMINDENT, UI_TREE_HIT_INDENT},
      {TVHT_ONITEMLABEL, UI_TREE_HIT_LABEL},
      {TVHT_ONITEMRIGHT, UI_TREE_HIT_RIGHT_OF_LABEL},
      {TVHT_ONITEMSTATEICON, UI_TREE_HIT_STATE_ICON},
      {TVHT_TOLEFT, UI_TREE_HIT_LEFT},
      {TVHT_TORIGHT, UI_TREE_HIT_RIGHT},
  }};
  uint32_t out = (hit.flags & TVHT_ONITEM) != 0 ? UI_TREE_HIT_ON_ITEM : 0;
  for (const auto &[native, own] : kFlags)
    if ((hit.flags & native) != 0) out |= own;
  if (flags != nullptr) *flags = out;
  return out != 0 ? Word(hit.hItem) : 0;
}

intptr_t UIP_win32_GetTreeItem(HWND container, intptr_t item, int32_t relation) {
  HWND tree = TreeOf(container);
  if (tree == nullptr) return -1;
  static constexpr std::array<UINT, 9> kRelations{TVGN_ROOT,  TVGN_CARET,       TVGN_CHILD,
                                                  TVGN_FIRSTVISIBLE, TVGN_NEXT, TVGN_NEXTVISIBLE,
                                                  TVGN_PARENT, TVGN_PREVIOUS,  TVGN_PREVIOUSVISIBLE};
  if (relation < -1 || relation > 7) return 0;
  return Word(Next(tree, Item(item), kRelations[static_cast<size_t>(relation + 1)]));
}

int32_t UIP_win32_GetTreeItemData(HWND container, intptr_t item, TreeItemDesc *out) {
  HWND tree = TreeOf(container);
  if (tree == nullptr || item == 0 || out == nullptr) return -1;
  TVITEMA it{};
  it.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
  it.hItem = Item(item);
  it.stateMask = TVIS_BOLD | TVIS_EXPANDED | TVIS_SELECTED;
  it.pszText = out->text;
  it.cchTextMax = static_cast<int>(kTextMax + 1);
  out->text[0] = '\0';
  if (SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)) == 0) return -1;
  out->image = it.iImage;
  out->selectedImage = it.iSelectedImage;
  out->data = static_cast<uintptr_t>(it.lParam);
  out->flags = ((it.state & TVIS_BOLD) != 0 ? UI_TREE_ITEM_BOLD : 0) |
               ((it.state & TVIS_EXPANDED) != 0 ? UI_TREE_ITEM_EXPANDED : 0) |
               ((it.state & TVIS_SELECTED) != 0 ? UI_TREE_ITEM_SELECTED : 0);
  return 0;
}

int32_t UIP_win32_SetTreeItemData(HWND container, intptr_t item, const TreeItemDesc *desc) {
  HWND tree = TreeOf(container);
  if (tree == nullptr || item == 0 || desc == nullptr) return -1;
  const std::string text = DescText(*desc);
  const uint32_t flags = desc->flags;
  TVITEMA it{};
  it.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
  it.hItem = Item(item);
  it.pszText = const_cast<char *>(text.c_str());
  it.iImage = desc->image;
  it.iSelectedImage = desc->selectedImage;
  it.lParam = static_cast<LPARAM>(desc->data);
  it.stateMask = TVIS_BOLD;
  it.state = (flags & UI_TREE_ITEM_BOLD) != 0 ? TVIS_BOLD : 0;
  if (SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it)) == 0) return -1;
  if ((flags & UI_TREE_ITEM_EXPANDED) != 0 && StateOf(tree, Item(item), TVIS_EXPANDED) == 0) {
    // An item without children opens around a stand-in child, so that the
    // children added later show at once.
    HTREEITEM standIn = nullptr;
    if (Next(tree, Item(item), TVGN_CHILD) == nullptr) {
      TVINSERTSTRUCTA ins{};
      ins.hParent = Item(item);
      ins.hInsertAfter = TVI_LAST;
      ins.item.mask = TVIF_TEXT;
      ins.item.pszText = const_cast<char *>("A");
      standIn = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
    }
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Item(item)));
    if (standIn != nullptr) SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(standIn));
  }
  if ((flags & UI_TREE_ITEM_SELECTED) != 0)
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Item(item)));
  return 0;
}

int32_t UIP_win32_EditTreeItemLabel(HWND container, intptr_t item) {
  HWND tree = TreeOf(container);
  if (tree == nullptr || item == 0) return -1;
  SendMessageA(tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(Item(item)));
  return 0;
}

int32_t UIP_win32_GetTreeItemCheckState(HWND container, intptr_t item) {
  HWND tree = TreeOf(container);
  if (tree == nullptr || item == 0) return -1;
  return static_cast<int32_t>(StateOf(tree, Item(item), TVIS_STATEIMAGEMASK) >> 12) - 1;
}

int32_t UIP_win32_SetTreeItemCheckState(HWND container, intptr_t item, int32_t state) {
  HWND tree = TreeOf(container);
  if (tree == nullptr || item == 0 || state < 0 || state > 3) return -1;
  if (state >= 2) return SetOneCheck(container, tree, Item(item), state - 2);
  // The subtree first, deepest items before their parents; a handler may
  // take items or the whole tree away between two of them.
  HTREEITEM child = Next(tree, Item(item), TVGN_CHILD);
  while (child != nullptr) {
    HTREEITEM next = Next(tree, child, TVGN_NEXT);
    UIP_win32_SetTreeItemCheckState(container, Word(child), state);
    if ((tree = TreeOf(container)) == nullptr) return -1;
    child = next;
  }
  return SetOneCheck(container, tree, Item(item), state);
}

int32_t UIP_win32_AddTreeviewImage(HWND container, const char *name) {
  const TreeViewExt *ext = UIP_win32_TreeViewExtOf(container);
  if (ext == nullptr || ext->tree == nullptr) return -1;
  int cx = 0, cy = 0;
  if (name == nullptr || name[0] == '\0' || !ImageList_GetIconSize(ext->imageList, &cx, &cy)) return 0;
  // The icon is asked for at the list's size.
  const int32_t previous = UIP_win32_SetIconSize(cx);
  const auto icon = static_cast<HICON>(UIP_win32_load_resource(name, UIP_RSRC_ICON, 0));
  UIP_win32_SetIconSize(previous);
  if (icon == nullptr) return 0;
  return ImageList_ReplaceIcon(ext->imageList, -1, icon);
}

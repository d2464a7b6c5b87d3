// Windows: the handle table, the desktop, the window tree, creation and
// destruction with their message orders, and the plain queries and setters
// of a window (long values, text, properties, relations, enumeration).
// Geometry, painting, focus and input live in their own files.
//
// A handle is (generation << 16) | slot: a small number whose low bits spread
// over the toolkit's hash buckets, and whose generation makes a handle of a
// destroyed window fail even when its slot is used again.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>

#include "platform/plat.h"
#include "platform/user/user.h"

namespace plat::user {

namespace {

struct Slot {
  Window *w = nullptr;
  uint16_t gen = 0;
};

std::vector<Slot> &slots() {
  static std::vector<Slot> s(1);
  return s;
}

std::deque<uint32_t> &free_slots() {
  static std::deque<uint32_t> f;
  return f;
}

std::map<DWORD, std::weak_ptr<Queue>> &queues() {
  static std::map<DWORD, std::weak_ptr<Queue>> q;
  return q;
}

Window *g_desktop = nullptr;

HWND make_handle(uint32_t slot, uint16_t gen) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>((static_cast<uint32_t>(gen) << 16) | slot));
}

HWND alloc_handle(Window *w) {
  std::lock_guard<std::mutex> guard(table_lock());
  auto &s = slots();
  uint32_t index;
  // Freed slots wait in FIFO order, so a slot is reused as late as possible.
  if (free_slots().size() > 64 || s.size() >= 0x10000) {
    if (free_slots().empty()) return nullptr;
    index = free_slots().front();
    free_slots().pop_front();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.push_back(Slot{});
  }
  Slot &slot = s[index];
  slot.gen = static_cast<uint16_t>(slot.gen % 0x7fff + 1);
  slot.w = w;
  return make_handle(index, slot.gen);
}

void free_handle(HWND hwnd) {
  std::lock_guard<std::mutex> guard(table_lock());
  uint32_t index = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd) & 0xffff);
  auto &s = slots();
  if (index == 0 || index >= s.size()) return;
  s[index].w = nullptr;
  free_slots().push_back(index);
}

DWORD thread_id() { return static_cast<DWORD>(syscall(SYS_gettid)); }

}  // namespace

std::mutex &table_lock() {
  static std::mutex m;
  return m;
}

namespace {

// The live window of a handle, null for bad handles; the caller holds the
// table's lock.
Window *live_window_locked(HWND hwnd) {
  uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  if (v == 0 || (v >> 31) != 0) return nullptr;
  uint32_t index = static_cast<uint32_t>(v & 0xffff);
  uint16_t gen = static_cast<uint16_t>(v >> 16);
  auto &s = slots();
  if (index == 0 || index >= s.size() || s[index].gen != gen) return nullptr;
  Window *w = s[index].w;
  return (w != nullptr && !w->destroyed) ? w : nullptr;
}

}  // namespace

Window *win_from_handle(HWND hwnd) {
  std::lock_guard<std::mutex> guard(table_lock());
  return live_window_locked(hwnd);
}

std::shared_ptr<Queue> window_queue(HWND hwnd) {
  std::lock_guard<std::mutex> guard(table_lock());
  Window *w = live_window_locked(hwnd);
  return w != nullptr ? w->queue : nullptr;
}

Window *win_get(HWND hwnd) {
  Window *w = win_from_handle(hwnd);
  if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

std::shared_ptr<Queue> current_queue() {
  thread_local std::shared_ptr<Queue> mine;
  if (!mine) {
    mine = std::make_shared<Queue>();
    mine->thread_id = thread_id();
    mine->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::lock_guard<std::mutex> guard(table_lock());
    queues()[mine->thread_id] = mine;
  }
  return mine;
}

Queue *queue_of_thread(DWORD id) {
  std::lock_guard<std::mutex> guard(table_lock());
  auto it = queues().find(id);
  if (it == queues().end()) return nullptr;
  auto q = it->second.lock();
  return q.get();  // queues live as long as their thread; posting is guarded by the queue's lock
}

WindowPin::WindowPin(Window *w) : w_(w) {
  if (w_ != nullptr) ++w_->pins;
}

WindowPin::~WindowPin() {
  if (w_ != nullptr && --w_->pins == 0 && w_->destroyed) release_window(w_);
}

void release_window(Window *w) {
  if (w->pins == 0 && w->destroyed) delete w;  // owner: the window table
}

bool is_top_level(const Window *w) { return w->parent != nullptr && w->parent == g_desktop; }

Window *top_level_of(Window *w) {
  while (w != nullptr && w->parent != nullptr && !is_top_level(w)) w = w->parent;
  return w;
}

bool is_descendant(const Window *ancestor, const Window *w) {
  for (const Window *p = w; p != nullptr; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

std::vector<Window *> top_levels() {
  Window *d = desktop();
  return d != nullptr ? d->children : std::vector<Window *>{};
}

void remove_child(Window *parent, Window *child) {
  auto &c = parent->children;
  c.erase(std::remove(c.begin(), c.end(), child), c.end());
  tree_changed(child);
}

void insert_child(Window *parent, Window *w, Window *after) {
  tree_changed(w);
  parent->children_changed_at = tree_generation();
  auto &c = parent->children;
  if (after == nullptr) {
    // Topmost windows stay above the others: a non-topmost window goes to
    // the top of the non-topmost ones.
    auto pos = c.begin();
    if (parent == g_desktop && !(w->ex_style & WS_EX_TOPMOST))
      while (pos != c.end() && ((*pos)->ex_style & WS_EX_TOPMOST)) ++pos;
    c.insert(pos, w);
    return;
  }
  auto it = std::find(c.begin(), c.end(), after);
  c.insert(it == c.end() ? c.end() : it + 1, w);
}

namespace {

LRESULT CALLBACK desktop_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void init_desktop() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = desktop_proc;
  wc.lpszClassName = "#32769";
  WndClass *cls = register_system_class(wc);
  auto *w = new Window();  // owner: the window table; lives for the process
  w->cls = cls;
  w->proc = desktop_proc;
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  w->queue = current_queue();
  w->created = true;
  g_desktop = w;
  w->handle = alloc_handle(w);
  int width = 0, height = 0;
  screen().size(&width, &height);
  w->window_rect = RECT{0, 0, width, height};
  w->client_rect = w->window_rect;
  tree_changed(w);
  ++cls->windows;
}

}  // namespace

Window *desktop() {
  static std::once_flag once;
  std::call_once(once, [] {
    screen();
    init_desktop();
    plat::ctl::register_classes();
  });
  return g_desktop;
}

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

namespace {

int g_cascade = 0;

void send_parent_notify(Window *child, UINT event) {
  if (!(child->style & WS_CHILD) || (child->ex_style & WS_EX_NOPARENTNOTIFY)) return;
  WPARAM wp = MAKELONG(event, static_cast<WORD>(child->id));
  LPARAM lp = reinterpret_cast<LPARAM>(child->handle);
  // The notice climbs the chain of parents for as long as each child lets it.
  for (Window *c = child, *p = child->parent; p != nullptr && p != desktop(); c = p, p = p->parent) {
    if (c != child && (c->ex_style & WS_EX_NOPARENTNOTIFY)) break;
    WindowPin pin(p);
    send(p, WM_PARENTNOTIFY, wp, lp);
    if (!pin.alive() || !(p->style & WS_CHILD)) break;
  }
}

void collect_preorder(Window *w, std::vector<Window *> &out) {
  for (Window *c : w->children) {
    out.push_back(c);
    collect_preorder(c, out);
  }
}

// WM_DESTROY to the window, then to each child as it goes, top-down.
void send_destroy(Window *w) {
  w->destroying = true;
  {
    WindowPin pin(w);
    send(w, WM_DESTROY, 0, 0);
  }
  std::vector<Window *> kids = w->children;
  std::vector<std::unique_ptr<WindowPin>> pins;
  for (Window *c : kids) pins.push_back(std::make_unique<WindowPin>(c));
  for (Window *c : kids)
    if (!c->destroyed && !c->destroying) send_destroy(c);
}

void free_window(Window *w);

// WM_NCDESTROY bottom-up, then the records go.
void finish_destroy(Window *w) {
  std::vector<Window *> kids = w->children;
  std::vector<std::unique_ptr<WindowPin>> pins;
  for (Window *c : kids) pins.push_back(std::make_unique<WindowPin>(c));
  for (Window *c : kids)
    if (!c->destroyed) finish_destroy(c);
  WindowPin pin(w);
  send(w, WM_NCDESTROY, 0, 0);
  free_window(w);
}

void free_window(Window *w) {
  if (w->destroyed) return;
  menus_window_gone(w);
  plat::ctl::window_bars_gone(w->handle);
  kill_window_timers(w);
  remove_window_messages(w);
  caret_window_gone(w);
  release_window_dcs(w);
  // What waits for painting in this subtree leaves the ancestors' counts.
  const int leaving = (w->needs_paint ? 1 : 0) + w->paint_below;
  const int erases_leaving = (w->erase_due ? 1 : 0) + w->erase_below;
  if (w->needs_paint) {
    w->needs_paint = false;
    --w->queue->paint_count;
  }
  w->erase_due = false;
  if (w->surface && w->screen != nullptr) screen().window_destroyed(w);
  for (Window *t : top_levels())
    if (t->owner == w) t->owner = nullptr;
  if (w->parent != nullptr) {
    count_paint_below(w, -leaving);
    count_erase_below(w, -erases_leaving);
    remove_child(w->parent, w);
  }
  for (Window *c : w->children) c->parent = nullptr;
  w->children.clear();
  tree_changed(w);
  --w->cls->windows;
  free_handle(w->handle);
  w->destroyed = true;
  w->surface.reset();
  release_window(w);
}

}  // namespace

// ---- creation ----

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent_handle, HMENU menu, HINSTANCE instance, LPVOID param) {
  Window *d = desktop();
  WndClass *cls = find_class(class_name, instance);
  if (cls == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window *parent = nullptr;
  Window *owner = nullptr;
  if (parent_handle != nullptr && parent_handle != HWND_MESSAGE) {
    parent = win_get(parent_handle);
    if (parent == nullptr) return nullptr;
    if (parent->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  if (style & WS_CHILD) {
    if (parent == nullptr) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
  } else {
    if (parent != nullptr && parent != d) owner = top_level_of(parent);
    parent = d;
    // An overlapped window always has a caption and is clipped by its
    // siblings.
    if (!(style & WS_POPUP)) style |= WS_CLIPSIBLINGS | WS_CAPTION;
  }

  bool overlapped = !(style & (WS_CHILD | WS_POPUP));
  if (overlapped && x == CW_USEDEFAULT) {
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    x = y = step * (g_cascade++ % 8);
  } else if (x == CW_USEDEFAULT) {
    x = y = 0;
  }
  if (overlapped && width == CW_USEDEFAULT) {
    width = d->window_rect.right * 3 / 4;
    height = d->window_rect.bottom * 3 / 4;
  } else if (width == CW_USEDEFAULT) {
    width = height = 0;
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;

  auto *w = new Window();  // owner: the window table (freed by release_window)
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->ex_style = ex_style;
  w->instance = instance;
  w->id = reinterpret_cast<LONG_PTR>(menu);
  w->extra.assign(static_cast<size_t>(std::max(cls->wnd_extra, 0)), 0);
  w->parent = parent;
  w->owner = owner;
  w->queue = current_queue();
  w->handle = alloc_handle(w);
  if (w->handle == nullptr) {
    delete w;
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return nullptr;
  }
  ++cls->windows;
  WindowPin pin(w);
  // New top-level windows come to the top; new children go to the bottom, so
  // the first child made is the first in the tab and z-order.
  if (is_top_level(w))
    insert_child(parent, w, nullptr);
  else
    insert_child(parent, w, parent->children.empty() ? nullptr : parent->children.back());

  if (overlapped || (style & WS_THICKFRAME)) {
    MINMAXINFO mmi{};
    get_min_max(w, &mmi);
    if (!pin.alive()) return nullptr;
    width = std::clamp(width, static_cast<int>(mmi.ptMinTrackSize.x), static_cast<int>(std::max(mmi.ptMaxTrackSize.x, mmi.ptMinTrackSize.x)));
    height = std::clamp(height, static_cast<int>(mmi.ptMinTrackSize.y), static_cast<int>(std::max(mmi.ptMaxTrackSize.y, mmi.ptMinTrackSize.y)));
  }
  w->window_rect = RECT{x, y, x + width, y + height};
  w->client_rect = w->window_rect;
  w->normal_rect = w->window_rect;
  tree_changed(w);
  if (is_top_level(w)) {
    // Its pixels are made when it is first shown (fit_surface): windows are
    // made hidden and often sized again before they show.
    w->surface = std::make_unique<plat::Surface>();
    screen().window_created(w);
  }

  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent_handle;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;

  if (send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
    if (pin.alive()) {
      send_destroy(w);
      finish_destroy(w);
    }
    return nullptr;
  }
  if (!pin.alive()) return nullptr;
  RECT rc = w->window_rect;
  send(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
  if (!pin.alive()) return nullptr;
  w->client_rect = rc;
  tree_changed(w);
  if (send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (pin.alive()) DestroyWindow(w->handle);
    return nullptr;
  }
  if (!pin.alive()) return nullptr;
  w->created = true;
  send(w, WM_SIZE, SIZE_RESTORED,
       MAKELONG(w->client_rect.right - w->client_rect.left, w->client_rect.bottom - w->client_rect.top));
  if (!pin.alive()) return nullptr;
  send(w, WM_MOVE, 0, MAKELONG(w->client_rect.left, w->client_rect.top));
  if (!pin.alive()) return nullptr;
  send_parent_notify(w, WM_CREATE);
  if (!pin.alive()) return nullptr;
  if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    show_window(w, (style & WS_MINIMIZE) ? ((style & WS_VISIBLE) ? SW_SHOWMINNOACTIVE : SW_MINIMIZE)
                                         : SW_SHOWMAXIMIZED);
    if (!pin.alive()) return nullptr;
    if (!(style & WS_VISIBLE) && (w->style & WS_VISIBLE)) show_window(w, SW_HIDE);
  } else if (style & WS_VISIBLE) {
    show_window(w, SW_SHOW);
  }
  return pin.alive() ? w->handle : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  if (w == desktop()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (w->queue.get() != current_queue().get()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (w->destroying) return TRUE;
  WindowPin pin(w);
  send_parent_notify(w, WM_DESTROY);
  if (!pin.alive() || w->destroying) return TRUE;

  // Owned windows go first, each completely.
  std::vector<HWND> owned;
  for (Window *t : top_levels())
    if (t->owner == w) owned.push_back(t->handle);
  for (HWND o : owned) DestroyWindow(o);
  if (!pin.alive() || w->destroying) return TRUE;

  if (w->style & WS_VISIBLE)
    set_window_pos(w, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (is_top_level(w) ? 0 : SWP_NOACTIVATE));
  if (!pin.alive() || w->destroying) return TRUE;
  window_going(w);
  if (!pin.alive() || w->destroying) return TRUE;
  send_destroy(w);
  if (!pin.alive()) return TRUE;
  finish_destroy(w);
  return TRUE;
}

// ---- state queries ----

BOOL IsWindow(HWND hwnd) { return win_from_handle(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) {
  Window *w = win_from_handle(hwnd);
  return w != nullptr && is_visible(w);
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window *w = win_from_handle(hwnd);
  return w != nullptr && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
  Window *w = win_from_handle(hwnd);
  return w != nullptr && (w->style & WS_MINIMIZE) != 0;
}

BOOL IsZoomed(HWND hwnd) {
  Window *w = win_from_handle(hwnd);
  return w != nullptr && (w->style & WS_MAXIMIZE) != 0;
}

BOOL IsChild(HWND parent_handle, HWND hwnd) {
  Window *p = win_from_handle(parent_handle);
  Window *w = win_from_handle(hwnd);
  if (p == nullptr || w == nullptr) return FALSE;
  // Only the chain of child windows counts: an owned window is no child.
  while ((w->style & WS_CHILD) && w->parent != nullptr) {
    w = w->parent;
    if (w == p) return TRUE;
  }
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return nullptr;
  if (w->style & WS_CHILD) return w->parent != nullptr ? w->parent->handle : nullptr;
  if ((w->style & WS_POPUP) && w->owner != nullptr) return w->owner->handle;
  return nullptr;
}

HWND GetDesktopWindow(void) { return desktop()->handle; }

HWND GetWindow(HWND hwnd, UINT relation) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return nullptr;
  auto sibling = [&](long offset) -> HWND {
    if (w->parent == nullptr) return nullptr;
    auto &c = w->parent->children;
    auto it = std::find(c.begin(), c.end(), w);
    if (it == c.end()) return nullptr;
    long index = (it - c.begin()) + offset;
    if (index < 0 || index >= static_cast<long>(c.size())) return nullptr;
    return c[static_cast<size_t>(index)]->handle;
  };
  switch (relation) {
    case GW_HWNDFIRST:
      return w->parent != nullptr && !w->parent->children.empty() ? w->parent->children.front()->handle : nullptr;
    case GW_HWNDLAST:
      return w->parent != nullptr && !w->parent->children.empty() ? w->parent->children.back()->handle : nullptr;
    case GW_HWNDNEXT: return sibling(1);
    case GW_HWNDPREV: return sibling(-1);
    case GW_OWNER: return w->owner != nullptr ? w->owner->handle : nullptr;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->handle;
    case GW_ENABLEDPOPUP:
      for (Window *t : top_levels())
        if (t->owner == w && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) return t->handle;
      return nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  Window *w = hwnd != nullptr ? win_get(hwnd) : desktop();
  if (w == nullptr || w->children.empty()) return nullptr;
  return w->children.front()->handle;
}

HWND GetLastActivePopup(HWND hwnd) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return nullptr;
  Window *active = win_from_handle(active_window());
  if (active != nullptr && active->owner == w) return active->handle;
  return hwnd;
}

HWND SetParent(HWND hwnd, HWND parent_handle) {
  Window *w = win_get(hwnd);
  if (w == nullptr || w == desktop()) return nullptr;
  Window *np = parent_handle != nullptr ? win_get(parent_handle) : desktop();
  if (np == nullptr) return nullptr;
  if (is_descendant(w, np)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Window *old = w->parent;
  HWND old_handle = old == desktop() ? nullptr : old->handle;
  if (old == np) return old_handle;
  WindowPin pin(w);
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  if (was_visible) set_window_pos(w, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!pin.alive()) return nullptr;
  bool was_top = is_top_level(w);
  const int moving = (w->needs_paint ? 1 : 0) + w->paint_below;
  const int erases_moving = (w->erase_due ? 1 : 0) + w->erase_below;
  count_paint_below(w, -moving);
  count_erase_below(w, -erases_moving);
  remove_child(old, w);
  w->parent = np;
  insert_child(np, w, nullptr);
  count_paint_below(w, moving);
  count_erase_below(w, erases_moving);
  tree_changed(w);
  bool now_top = is_top_level(w);
  if (was_top && !now_top) {
    if (w->screen != nullptr) screen().window_destroyed(w);
    w->surface.reset();
    release_window_dcs(w);
  } else if (!was_top && now_top) {
    w->surface = std::make_unique<plat::Surface>();
    w->surface->resize(w->window_rect.right - w->window_rect.left, w->window_rect.bottom - w->window_rect.top, blank_pixel());
    screen().window_created(w);
    release_window_dcs(w);
  }
  if (was_visible)
    set_window_pos(w, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return old_handle;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<HWND> list;
  for (Window *t : top_levels()) list.push_back(t->handle);
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, param)) break;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent_handle, WNDENUMPROC proc, LPARAM param) {
  Window *p = parent_handle != nullptr ? win_get(parent_handle) : desktop();
  if (p == nullptr || proc == nullptr) return FALSE;
  std::vector<Window *> all;
  collect_preorder(p, all);
  std::vector<HWND> list;
  for (Window *c : all) list.push_back(c->handle);
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, param)) break;
  return TRUE;
}

HWND FindWindowA(LPCSTR class_name, LPCSTR title) {
  WndClass *cls = nullptr;
  if (class_name != nullptr) {
    cls = find_class(class_name, nullptr);
    if (cls == nullptr) return nullptr;
  }
  for (Window *t : top_levels()) {
    if (cls != nullptr && t->cls != cls) continue;
    if (title != nullptr && t->text != title) continue;
    return t->handle;
  }
  return nullptr;
}

// ---- long values ----

namespace {

// Reads the value of type T at at into *get and, with set, stores *set there.
template <class T>
void access_as(uint8_t *at, LONG_PTR *get, const LONG_PTR *set) {
  T v;
  std::memcpy(&v, at, sizeof v);
  *get = static_cast<LONG_PTR>(v);
  if (set != nullptr) {
    const T nv = static_cast<T>(*set);
    std::memcpy(at, &nv, sizeof nv);
  }
}

// Extra bytes are read and written at the width of the call: 2 bytes for
// the Word calls, 4 for the Long calls, 8 for the LongPtr calls.
bool extra_access(Window *w, int index, size_t width, LONG_PTR *get, const LONG_PTR *set) {
  if (index < 0 || static_cast<size_t>(index) + width > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  uint8_t *at = w->extra.data() + index;
  if (width == 2) {
    access_as<uint16_t>(at, get, set);
  } else if (width == 4) {
    access_as<int32_t>(at, get, set);
  } else {
    access_as<int64_t>(at, get, set);
  }
  return true;
}

LONG_PTR get_long(HWND hwnd, int index, size_t width) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: {
      Window *p = (w->style & WS_CHILD) ? w->parent : w->owner;
      return p != nullptr ? reinterpret_cast<LONG_PTR>(p->handle) : 0;
    }
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->ex_style));
    case GWL_USERDATA: return w->user_data;
    case GWL_ID: return w->id;
    default: {
      LONG_PTR v = 0;
      extra_access(w, index, width, &v, nullptr);
      return v;
    }
  }
}

LONG_PTR set_long(HWND hwnd, int index, LONG_PTR value, size_t width) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return 0;
  if (w->queue.get() != current_queue().get() && index == GWL_WNDPROC) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  LONG_PTR old = 0;
  SetLastError(0);
  switch (index) {
    case GWL_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWL_HWNDPARENT: {
      old = get_long(hwnd, index, width);
      if (!(w->style & WS_CHILD)) {
        Window *o = win_from_handle(reinterpret_cast<HWND>(value));
        w->owner = o != nullptr ? top_level_of(o) : nullptr;
      } else {
        SetParent(hwnd, reinterpret_cast<HWND>(value));
      }
      return old;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      DWORD &field = index == GWL_STYLE ? w->style : w->ex_style;
      old = static_cast<LONG_PTR>(static_cast<LONG>(field));
      STYLESTRUCT ss{field, static_cast<DWORD>(value)};
      WindowPin pin(w);
      send(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      if (!pin.alive()) return old;
      // The visibility bit is the layer's; a style change does not show or
      // hide the window.
      if (index == GWL_STYLE) ss.styleNew = (ss.styleNew & ~WS_VISIBLE) | (field & WS_VISIBLE);
      ss.styleOld = field;
      field = ss.styleNew;
      tree_changed(w);
      send(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      return old;
    }
    case GWL_USERDATA:
      old = w->user_data;
      w->user_data = value;
      return old;
    case GWL_ID:
      old = w->id;
      w->id = value;
      return old;
    default:
      extra_access(w, index, width, &old, &value);
      return old;
  }
}

}  // namespace

LONG_PTR GetWindowLongA(HWND hwnd, int index) { return get_long(hwnd, index, 4); }
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) { return set_long(hwnd, index, value, 4); }
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return get_long(hwnd, index, 8); }
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) { return set_long(hwnd, index, value, 8); }

WORD GetWindowWord(HWND hwnd, int index) {
  Window *w = win_get(hwnd);
  LONG_PTR v = 0;
  if (w == nullptr || !extra_access(w, index, 2, &v, nullptr)) return 0;
  return static_cast<WORD>(v);
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Window *w = win_get(hwnd);
  LONG_PTR v = 0;
  const LONG_PTR next = value;
  if (w == nullptr || !extra_access(w, index, 2, &v, &next)) return 0;
  return static_cast<WORD>(v);
}

int GetDlgCtrlID(HWND hwnd) {
  Window *w = win_get(hwnd);
  return (w != nullptr && (w->style & WS_CHILD)) ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND parent_handle, int id) {
  Window *p = win_get(parent_handle);
  if (p == nullptr) return nullptr;
  for (Window *c : p->children)
    if (static_cast<int>(c->id) == id) return c->handle;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

// ---- text ----

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  return static_cast<BOOL>(send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0);
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  Window *w = win_get(hwnd);
  if (w == nullptr || buffer == nullptr || size <= 0) return 0;
  return static_cast<int>(send(w, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return 0;
  return static_cast<int>(send(w, WM_GETTEXTLENGTH, 0, 0));
}

// ---- properties ----

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  Window *w = win_get(hwnd);
  if (w == nullptr || name == nullptr) return FALSE;
  std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name;
  for (auto &p : w->props)
    if (strcasecmp(p.first.c_str(), key.c_str()) == 0) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  Window *w = win_from_handle(hwnd);
  if (w == nullptr || name == nullptr) return nullptr;
  std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name;
  for (auto &p : w->props)
    if (strcasecmp(p.first.c_str(), key.c_str()) == 0) return p.second;
  return nullptr;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  Window *w = win_from_handle(hwnd);
  if (w == nullptr || name == nullptr) return nullptr;
  std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name;
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (strcasecmp(it->first.c_str(), key.c_str()) == 0) {
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return 0;
  if (process != nullptr) *process = static_cast<DWORD>(getpid());
  return w->queue->thread_id;
}

DWORD GetCurrentThreadId(void) { return current_queue()->thread_id; }

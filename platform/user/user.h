// The window layer's own records and the calls its files make to each other:
// window classes, windows and their tree, per-thread message queues, the
// handle table, and the hooks of the screen back ends. Nothing here is
// exported; the system-named functions in platform/winuser.h are built on it.
//
// Rules kept throughout: windows are used on the thread that made them (other
// threads may only post, and send through the queue); a Window record is
// freed only when no call on the stack still holds it (WindowPin), so a
// window procedure may destroy its own window while it runs; every call that
// hands control to a window procedure re-checks `destroyed` afterwards.
#ifndef PLATFORM_USER_USER_H
#define PLATFORM_USER_USER_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/internal/region.h"
#include "platform/internal/surface.h"
#include "platform/winbase.h"
#include "platform/winuser.h"

namespace plat::user {

struct Queue;
struct ScreenWindow;  // a back end's per-window data

// A registered class. Records are kept for the life of the process (windows
// point at them); UnregisterClassA only hides the name.
struct WndClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0;
  int wnd_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON icon_small = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menu_name;
  std::vector<uint8_t> extra;
  bool registered = true;
  bool system = false;  // a built-in class, found for every instance
  int windows = 0;      // live windows of the class
  HDC class_dc = nullptr;
  HWND class_dc_owner = nullptr;
};

struct Window {
  HWND handle = nullptr;
  WndClass *cls = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  std::string text;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;  // child id, or the menu of a top-level window
  LONG_PTR user_data = 0;
  std::vector<uint8_t> extra;
  std::vector<std::pair<std::string, HANDLE>> props;
  // Input context given by ImmAssociateContext; before that the thread's
  // default one.
  bool imm_associated = false;
  void *imm_context = nullptr;
  HICON icon_big = nullptr;
  HICON icon_small = nullptr;

  // Tree: children in z-order, topmost first. Top-level windows are children
  // of the desktop window.
  Window *parent = nullptr;
  Window *owner = nullptr;
  std::vector<Window *> children;

  // Geometry relative to the parent's client area (the screen for top-level
  // windows).
  RECT window_rect{0, 0, 0, 0};
  RECT client_rect{0, 0, 0, 0};
  // Placement kept for restoring from minimised or maximised.
  RECT normal_rect{0, 0, 0, 0};
  POINT min_pos{-1, -1};
  POINT max_pos{-1, -1};
  bool restore_maximized = false;

  // Painting: the update region in window coordinates (origin at the window
  // rectangle's top-left), whether it still wants erasing, and an internal
  // paint request.
  Region update;
  bool erase_pending = false;
  bool internal_paint = false;
  bool needs_paint = false;  // counted in Queue::paint_count
  // Descendants with needs_paint set (never fewer): the search for the next
  // window to paint passes over subtrees without any.
  int paint_below = 0;
  // The update region grew since the window's frame and background were
  // last brought up to date (erase_now has work here); erase_below counts
  // the descendants with it set, so that erasing a subtree passes over the
  // clean parts of it.
  bool erase_due = false;
  int erase_below = 0;
  bool in_paint = false;
  HDC own_dc = nullptr;

  // Top-level windows draw into a surface of their own.
  std::unique_ptr<Surface> surface;
  ScreenWindow *screen = nullptr;

  // visible_region's last answers (client area, whole window) and the tree
  // generation they were computed under; the generation of this window's
  // last change and of the last change among its children.
  Region clip_cache[2];
  uint64_t clip_generation[2] = {0, 0};
  uint64_t changed_at = 0;
  uint64_t children_changed_at = 0;

  std::shared_ptr<Queue> queue;
  int pins = 0;
  bool destroying = false;
  bool destroyed = false;
  bool created = false;  // WM_CREATE done
  bool nc_active = false;
  int nc_pressed = 0;  // the caption box (HTCLOSE ...) held down, drawn pushed
};

// A timer of a queue. Window timers are keyed by (hwnd, id); thread timers
// have no window and an id chosen by SetTimer.
struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  uint64_t due = 0;
  TIMERPROC proc = nullptr;
};

// Raw input waiting to be routed to a window when its thread fetches
// messages.
struct HwInput {
  enum Kind { Move, Button, Wheel, Key } kind = Move;
  POINT pt{0, 0};
  UINT button = 0;  // 1 left, 2 right, 3 middle
  bool down = false;
  int wheel = 0;
  UINT vk = 0;
  UINT scan = 0;
  bool extended = false;
  DWORD time = 0;
  bool repeated = false;  // a key pressed while down: the server's auto-repeat
  UINT repeat = 1;        // key presses this one stands for
};

// A message sent from another thread, waiting for the owning thread.
struct CrossSend {
  MSG msg{};
  LRESULT result = 0;
  bool done = false;
};

// The message queue of one thread.
struct Queue {
  DWORD thread_id = 0;
  std::mutex lock;  // guards posted, quit and cross_sends (other threads post)
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<CrossSend>> cross_sends;
  std::condition_variable cross_done;
  bool quit = false;
  int quit_code = 0;
  int wake_fd = -1;  // eventfd that other threads poke

  std::deque<MSG> input;  // routed input, in arrival order
  std::vector<Timer> timers;
  UINT_PTR next_thread_timer = 0x7000;
  int paint_count = 0;  // windows of this queue needing WM_PAINT
  DWORD msg_time = 0;
  POINT msg_pos{0, 0};
  int send_depth = 0;  // nesting of messages being handled
  int in_send = 0;     // a message sent from another thread is being handled
  BYTE key_state[256] = {};  // as of the messages fetched
  bool alt_tap = false;      // the last Alt release routed here had no other key or button since its press
};

// ---- Handles and the window table (windows.cpp) ----
Window *win_from_handle(HWND hwnd);  // null for bad handles; no error set
Window *win_get(HWND hwnd);          // as above, and sets ERROR_INVALID_WINDOW_HANDLE
Window *desktop();
std::shared_ptr<Queue> current_queue();
// The queue of a live window, null for bad handles (no error set). Safe on
// any thread: it is read under the window table's lock, while the window's
// own thread may destroy it and free its record at any moment.
std::shared_ptr<Queue> window_queue(HWND hwnd);
Queue *queue_of_thread(DWORD thread_id);
std::mutex &table_lock();
bool is_top_level(const Window *w);  // parent is the desktop
Window *top_level_of(Window *w);
bool is_descendant(const Window *ancestor, const Window *w);
std::vector<Window *> top_levels();  // z-order, topmost first
void remove_child(Window *parent, Window *child);
// Puts w among its parent's children after `after` (null: at the top).
void insert_child(Window *parent, Window *w, Window *after);

// Keeps a Window record alive across calls that may destroy it.
class WindowPin {
 public:
  explicit WindowPin(Window *w);
  ~WindowPin();
  WindowPin(const WindowPin &) = delete;
  WindowPin &operator=(const WindowPin &) = delete;
  Window *get() const { return w_; }
  bool alive() const { return w_ != nullptr && !w_->destroyed; }

 private:
  Window *w_;
};
void release_window(Window *w);  // frees a destroyed record once unpinned

// ---- Classes (classes.cpp) ----
WndClass *find_class(LPCSTR name, HINSTANCE instance);
// Built-in classes ("#32769" desktop and those later parts add).
WndClass *register_system_class(const WNDCLASSEXA &wc);

// ---- Messages (messages.cpp) ----
LRESULT send(Window *w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT call_proc(WNDPROC proc, Window *w, UINT msg, WPARAM wp, LPARAM lp, bool posted);
void post_input(Queue *q, const MSG &m);
void remove_window_messages(Window *w);
// Takes back the latest message msg with wp posted to w and not fetched
// yet; false when there is none.
bool unpost(Window *w, UINT msg, WPARAM wp);
void wake(Queue *q);
void trace_record(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool posted, int depth);

// ---- Menus (menu.cpp) ----
// The window's bar and system menu are destroyed with it.
void menus_window_gone(Window *w);
// Whether a system command is enabled in the window's system menu (true
// when the window has none made).
bool system_command_enabled(Window *w, UINT command);

// ---- Hooks (hooks.cpp) ----
// Runs the hooks on a message being fetched; true when one discards it.
bool hooks_filter_message(MSG *m, bool removed);

// ---- Time (timers.cpp, platform/kernel clock) ----
uint64_t now_ms();
void kill_window_timers(Window *w);
// The earliest due time of the queue's timers, or UINT64_MAX.
uint64_t next_timer_due(Queue *q);
bool take_timer(Queue *q, HWND filter, UINT first, UINT last, bool remove, MSG *out);
bool clock_virtual();
void clock_jump_to(uint64_t ms);

// ---- Geometry (winpos.cpp) ----
RECT screen_rect_of(const Window *w, bool whole);  // in screen coordinates
POINT client_origin_on_screen(const Window *w);
void nc_calc_rect(const Window *w, DWORD style, DWORD ex_style, RECT *rect);  // window -> client
bool set_window_pos(Window *w, HWND after, int x, int y, int cx, int cy, UINT flags);
bool is_visible(const Window *w);  // it and every ancestor shown
// Every change to a window's rectangles, shown state, styles, parent or
// place among its siblings calls tree_changed with that window: a clip
// computed since neither it, its parents, their children nor (for a window
// clipping its children) its own children changed is still right.
void tree_changed(Window *w);
uint64_t tree_generation();
// Adds delta to paint_below of every ancestor of w.
void count_paint_below(Window *w, int delta);
// Adds delta to erase_below of every ancestor of w.
void count_erase_below(Window *w, int delta);
void get_min_max(Window *w, MINMAXINFO *mmi);
Window *window_at(POINT screen, bool skip_disabled);
bool show_window(Window *w, int cmd);

// ---- Non-client area (nonclient.cpp, drawn by ncpaint.cpp) ----
// The parts of a window's non-client area in window coordinates (origin at
// the window rectangle's top-left); absent parts are empty rectangles.
struct NcLayout {
  RECT window{};    // 0, 0, width, height
  SIZE frame{};     // border on each side
  RECT caption{};   // the caption bar, without the line under it
  RECT sysmenu{};   // system icon in the caption
  RECT close{};     // the caption boxes
  RECT max{};
  RECT min{};
  RECT menu{};      // the menu bar
  RECT edge{};      // inside the frame, caption and menu: the client edge's outer bounds
  RECT client{};
  RECT vscroll{};
  RECT hscroll{};
  RECT sizebox{};
};
NcLayout nc_layout(const Window *w);
LRESULT nc_hit_test(Window *w, POINT screen);
void nc_paint(Window *w);
// Draws one caption box (HTCLOSE, HTMINBUTTON, HTMAXBUTTON) up or pressed.
void nc_paint_box(Window *w, int hit, bool pressed);
// The font of captions (shared; never deleted).
HFONT caption_font();
void nc_button_down(Window *w, WPARAM hit, LPARAM lp);
void nc_button_dblclk(Window *w, WPARAM hit);
void sys_command(Window *w, WPARAM cmd, LPARAM lp);
void adjust_rect(RECT *rect, DWORD style, bool menu, DWORD ex_style);
SIZE frame_size(DWORD style, DWORD ex_style);  // the border on each side

// ---- Non-client parts owned by the menus (menubar.cpp) and the scroll bar control ----
// The frame code lays out and draws borders, caption and edges; the menu bar
// and the window scroll bars sit in the non-client area too but belong to
// the menus and the scroll bar control. These are their hooks: the bar's
// height for a window whose bar is `width` pixels wide (0: no bar), and the
// painters, which draw into hdc, a window DC, in window coordinates.
int nc_menu_bar_height(const Window *w, DWORD style, int width);
void nc_menu_bar_paint(Window *w, HDC hdc, const RECT &bar);
void nc_scroll_bars_paint(Window *w, HDC hdc, const NcLayout &layout);

// ---- Focus and activation (focus.cpp) ----
HWND focus_window();
HWND active_window();
void set_active(Window *w, bool click, bool set_focus);
void set_focus(Window *w);
void window_going(Window *w);  // moves focus, activation and capture off a window being hidden or destroyed
HWND capture_window();
void set_capture_internal(HWND hwnd);

// ---- Input (input.cpp) ----
bool take_input(Queue *q, HWND filter, UINT first, UINT last, bool remove, MSG *out);
void queue_hw_input(const HwInput &in);
bool hw_input_pending();
void update_key_state(BYTE *state, UINT vk, bool down);
void set_async_key(UINT vk, bool down);
POINT cursor_pos();
void set_cursor_pos_internal(POINT pt);

// ---- Painting (paint.cpp) ----
void invalidate(Window *w, const Region *rgn_client, UINT flags);  // rgn in client coords, null = all
void redraw(Window *w, const Region *rgn_client, UINT flags);
void set_needs_paint(Window *w);
// Marks w as having (or no longer having) an erase to do, keeping the
// ancestors' erase_below counts.
void set_erase_due(Window *w, bool due);
Window *find_paint_window(Queue *q, HWND filter);
void erase_now(Window *w, bool children);
// Sends w the WM_NCPAINT and WM_ERASEBKGND its update region asks for now.
void erase_window(Window *w);
void update_now(Window *w, bool children);
void release_window_dcs(Window *w);
// The colour a new surface starts with (the face colour), as a pixel.
uint32_t blank_pixel();
// Gives a top-level window's surface the size of its window rectangle (kept
// as it is while the window is hidden, see set_window_pos).
void fit_surface(Window *top);
uint32_t pixel_of(COLORREF c);

// ---- Screen back ends (screen.cpp, screen_headless.cpp, screen_x11.cpp) ----
// What varies between the in-memory screen and X11: one table per back end.
struct ScreenOps {
  const char *name;
  bool (*open)();
  void (*size)(int *width, int *height);
  void (*window_created)(Window *top);
  void (*window_destroyed)(Window *top);
  void (*window_geometry)(Window *top);  // moved or resized
  void (*window_shown)(Window *top, bool shown);
  void (*window_restacked)();
  void (*activate)(Window *top);  // the active window changed (null: none)
  void (*capture)(Window *w);    // the mouse capture changed (null: released)
  void (*present)(Window *top);  // shows the surface's damage
  void (*set_cursor)(HCURSOR cursor);
  void (*warp_pointer)(POINT pt);
  void (*set_title)(Window *top);
  // Reads pending events into the hardware input; waits up to timeout_ms
  // (-1: without end) for an event or a wake of the queue when none is
  // there. True when something arrived.
  bool (*wait)(Queue *q, int timeout_ms);
  bool (*read_screen)(std::vector<uint32_t> *pixels, int *width, int *height);
  // One pixel of what the screen shows (0x00RRGGBB); false outside it.
  bool (*read_pixel)(int x, int y, uint32_t *pixel);
  void (*beep)();
};
const ScreenOps &screen();
extern const ScreenOps headless_screen_ops;
const ScreenOps *x11_screen_ops();  // null when built without X11
void present_all();
Surface *desktop_surface();
bool composite_screen(std::vector<uint32_t> *pixels, int *width, int *height);
bool write_bmp(const char *path, const uint32_t *pixels, int width, int height);

// ---- Metrics and colours (metrics.cpp) ----
LRESULT ctl_color(HDC hdc, UINT msg);  // the default answer to WM_CTLCOLOR*

// ---- Carets (caret.cpp) ----
void caret_window_gone(Window *w);
void caret_hide_for_paint(Window *w, bool hide);

}  // namespace plat::user

namespace plat::ctl {
// The built-in control classes, registered with the desktop (platform/ctl).
void register_classes();
// The scroll bars of a window's non-client area: a press on one (screen
// point) runs until the button is released; their records go with the
// window. (They are drawn through nc_scroll_bars_paint.)
void track_window_bar(HWND hwnd, int bar, POINT screen);
void window_bars_gone(HWND hwnd);
}  // namespace plat::ctl

#endif

// Messages: sending (direct on the window's own thread, through the owner's
// queue from another thread), posting, the fetch order of PeekMessageA and
// GetMessageA, dispatching, key translation, the quit flag and the message
// trace.
//
// Fetch order, as the system keeps it: messages sent from other threads are
// handled first, then posted messages (FIFO), the quit request, hardware
// input (routed to windows only when it is fetched), WM_PAINT and last
// WM_TIMER. WM_PAINT and WM_TIMER are made up on the spot, so they come only
// when nothing else waits.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

#include "platform/plat.h"
#include "platform/user/user.h"

namespace plat::user {

namespace {

struct TraceState {
  std::mutex lock;
  bool on = false;
  std::vector<PLAT_TRACE_ENTRY> entries;
};

TraceState &trace() {
  static TraceState t;
  return t;
}

bool range_matches(UINT msg, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  if (first <= last) return msg >= first && msg <= last;
  // An inverted range takes everything outside it.
  return msg >= first || msg <= last;
}

bool window_matches(HWND msg_hwnd, HWND filter) {
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(intptr_t{-1})) return msg_hwnd == nullptr;
  if (msg_hwnd == filter) return true;
  return IsChild(filter, msg_hwnd) != FALSE;
}

void handle_cross_sends(Queue *q) {
  for (;;) {
    std::shared_ptr<CrossSend> item;
    {
      std::lock_guard<std::mutex> guard(q->lock);
      if (q->cross_sends.empty()) return;
      item = q->cross_sends.front();
      q->cross_sends.pop_front();
    }
    LRESULT result = 0;
    Window *w = win_from_handle(item->msg.hwnd);
    if (w != nullptr) {
      ++q->in_send;
      result = call_proc(w->proc, w, item->msg.message, item->msg.wParam, item->msg.lParam, false);
      --q->in_send;
    }
    {
      std::lock_guard<std::mutex> guard(q->lock);
      item->result = result;
      item->done = true;
    }
    q->cross_done.notify_all();
  }
}

// Sends to a window of another thread through its queue: the window's own
// thread may destroy it, and free its record, at any moment, so nothing of
// the record is read here.
LRESULT send_cross_thread(std::shared_ptr<Queue> target, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto item = std::make_shared<CrossSend>();
  item->msg = MSG{hwnd, msg, wp, lp, static_cast<DWORD>(now_ms()), cursor_pos()};
  {
    std::lock_guard<std::mutex> guard(target->lock);
    target->cross_sends.push_back(item);
  }
  wake(target.get());
  Queue *mine = current_queue().get();
  std::unique_lock<std::mutex> guard(target->lock);
  // While waiting the sender still answers messages sent to it, so two
  // threads sending to each other do not block for ever.
  while (!item->done) {
    target->cross_done.wait_for(guard, std::chrono::milliseconds(20));
    if (item->done) break;
    guard.unlock();
    handle_cross_sends(mine);
    if (!IsWindow(item->msg.hwnd)) return 0;
    guard.lock();
  }
  return item->result;
}

bool take_posted(Queue *q, HWND filter, UINT first, UINT last, bool remove, MSG *out) {
  std::lock_guard<std::mutex> guard(q->lock);
  for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
    if (!range_matches(it->message, first, last) || !window_matches(it->hwnd, filter)) continue;
    *out = *it;
    if (remove) q->posted.erase(it);
    return true;
  }
  if (q->quit && q->posted.empty()) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quit_code), 0, static_cast<DWORD>(now_ms()), cursor_pos()};
    if (remove) q->quit = false;
    return true;
  }
  return false;
}

bool fetch(Queue *q, MSG *out, HWND filter, UINT first, UINT last, UINT flags) {
  handle_cross_sends(q);
  bool remove = (flags & PM_REMOVE) != 0;
  bool got = take_posted(q, filter, first, last, remove, out) || take_input(q, filter, first, last, remove, out);
  if (!got && range_matches(WM_PAINT, first, last)) {
    Window *w = find_paint_window(q, filter);
    if (w != nullptr) {
      *out = MSG{w->handle, WM_PAINT, 0, 0, static_cast<DWORD>(now_ms()), cursor_pos()};
      got = true;
    }
  }
  if (!got) got = take_timer(q, filter, first, last, remove, out);
  if (got) {
    q->msg_time = out->time;
    q->msg_pos = out->pt;
  }
  return got;
}

// fetch for a caller of PeekMessageA / GetMessageA: the hooks see each
// message, and one they discard is taken out of the queue and the next one
// fetched.
bool fetch_hooked(Queue *q, MSG *out, HWND filter, UINT first, UINT last, UINT flags) {
  while (fetch(q, out, filter, first, last, flags)) {
    if (!hooks_filter_message(out, (flags & PM_REMOVE) != 0)) return true;
    if (!(flags & PM_REMOVE)) {
      MSG gone;
      fetch(q, &gone, filter, first, last, flags | PM_REMOVE);
    }
  }
  return false;
}

// Blocks until fetch could give something matching the filters: reads the
// screen's events, wakes for posts from other threads and for the next timer.
void wait_for_work(Queue *q, HWND filter, UINT first, UINT last) {
  for (;;) {
    screen().wait(q, 0);
    MSG probe;
    if (fetch(q, &probe, filter, first, last, PM_NOREMOVE)) return;
    present_all();
    uint64_t due = next_timer_due(q);
    uint64_t now = now_ms();
    // A due timer that the filters turn away does not end the wait.
    if (due <= now) due = UINT64_MAX;
    if (clock_virtual()) {
      // Virtual time passes at once when nothing else can happen.
      if (due != UINT64_MAX) {
        clock_jump_to(due);
        continue;
      }
      screen().wait(q, -1);
      continue;
    }
    int timeout = due == UINT64_MAX ? -1 : static_cast<int>(std::min<uint64_t>(due - now, INT_MAX));
    screen().wait(q, timeout);
  }
}

}  // namespace

void wake(Queue *q) {
  if (q == nullptr || q->wake_fd < 0) return;
  uint64_t one = 1;
  ssize_t rc = write(q->wake_fd, &one, sizeof one);
  (void)rc;
}

void trace_record(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool posted, int depth) {
  TraceState &t = trace();
  std::lock_guard<std::mutex> guard(t.lock);
  if (!t.on) return;
  t.entries.push_back(PLAT_TRACE_ENTRY{hwnd, msg, wp, lp, posted ? 1u : 0u, static_cast<UINT>(depth)});
}

LRESULT call_proc(WNDPROC proc, Window *w, UINT msg, WPARAM wp, LPARAM lp, bool posted) {
  if (proc == nullptr) return 0;
  WindowPin pin(w);
  Queue *q = w->queue.get();
  trace_record(w->handle, msg, wp, lp, posted, q->send_depth);
  ++q->send_depth;
  LRESULT r = proc(w->handle, msg, wp, lp);
  --q->send_depth;
  return r;
}

LRESULT send(Window *w, UINT msg, WPARAM wp, LPARAM lp) {
  if (w == nullptr || w->destroyed) return 0;
  if (w->queue.get() != current_queue().get()) return send_cross_thread(w->queue, w->handle, msg, wp, lp);
  return call_proc(w->proc, w, msg, wp, lp, false);
}

void post_input(Queue *q, const MSG &m) { q->input.push_back(m); }

void remove_window_messages(Window *w) {
  Queue *q = w->queue.get();
  {
    std::lock_guard<std::mutex> guard(q->lock);
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG &m) { return m.hwnd == w->handle; }),
                    q->posted.end());
  }
  q->input.erase(std::remove_if(q->input.begin(), q->input.end(), [&](const MSG &m) { return m.hwnd == w->handle; }),
                 q->input.end());
}

bool unpost(Window *w, UINT msg, WPARAM wp) {
  Queue *q = w->queue.get();
  std::lock_guard<std::mutex> guard(q->lock);
  for (auto it = q->posted.rbegin(); it != q->posted.rend(); ++it)
    if (it->hwnd == w->handle && it->message == msg && it->wParam == wp) {
      q->posted.erase(std::next(it).base());
      return true;
    }
  return false;
}

namespace {

bool post_to(Queue *q, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  {
    std::lock_guard<std::mutex> guard(q->lock);
    q->posted.push_back(MSG{hwnd, msg, wp, lp, static_cast<DWORD>(now_ms()), cursor_pos()});
  }
  if (q != current_queue().get()) wake(q);
  return true;
}

}  // namespace

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> list;
    for (Window *t : top_levels()) list.push_back(t->handle);
    for (HWND h : list)
      if (Window *w = win_from_handle(h)) send(w, msg, wp, lp);
    return 0;
  }
  std::shared_ptr<Queue> q = window_queue(hwnd);
  if (q == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (q != current_queue()) return send_cross_thread(std::move(q), hwnd, msg, wp, lp);
  return send(win_from_handle(hwnd), msg, wp, lp);
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  std::shared_ptr<Queue> q = window_queue(hwnd);
  if (q == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (q == current_queue()) {
    send(win_from_handle(hwnd), msg, wp, lp);
    return TRUE;
  }
  return PostMessageA(hwnd, msg, wp, lp);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == nullptr) return post_to(current_queue().get(), nullptr, msg, wp, lp) ? TRUE : FALSE;
  if (hwnd == HWND_BROADCAST) {
    for (Window *t : top_levels()) post_to(t->queue.get(), t->handle, msg, wp, lp);
    return TRUE;
  }
  // Read under the window table's lock: another thread may be destroying
  // the window.
  std::shared_ptr<Queue> q = window_queue(hwnd);
  if (q == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return post_to(q.get(), hwnd, msg, wp, lp) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD thread, UINT msg, WPARAM wp, LPARAM lp) {
  Queue *q = queue_of_thread(thread);
  if (q == nullptr) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return post_to(q, nullptr, msg, wp, lp) ? TRUE : FALSE;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(intptr_t{-1}) && win_get(hwnd) == nullptr) return FALSE;
  Queue *q = current_queue().get();
  screen().wait(q, 0);
  if (fetch_hooked(q, msg, hwnd, first, last, remove)) return TRUE;
  // Nothing at all is waiting: the loop is idle, as GetMessage is before it
  // blocks, so what was painted goes to the screen.
  if (hwnd == nullptr && first == 0 && last == 0) present_all();
  return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(intptr_t{-1}) && win_get(hwnd) == nullptr) return -1;
  Queue *q = current_queue().get();
  for (;;) {
    screen().wait(q, 0);
    if (fetch_hooked(q, msg, hwnd, first, last, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
    wait_for_work(q, hwnd, first, last);
  }
}

BOOL WaitMessage(void) {
  wait_for_work(current_queue().get(), nullptr, 0, 0);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG *msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // A timer with a procedure calls it, as long as the timer still exists.
    Queue *q = current_queue().get();
    bool live = false;
    for (const Timer &t : q->timers)
      if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam) live = true;
    if (!live) return 0;
    if (msg->hwnd != nullptr) trace_record(msg->hwnd, msg->message, msg->wParam, msg->lParam, true, q->send_depth);
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(now_ms()));
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  Window *w = win_get(msg->hwnd);
  if (w == nullptr) return 0;
  if (w->queue.get() != current_queue().get()) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return 0;
  }
  return call_proc(w->proc, w, msg->message, msg->wParam, msg->lParam, true);
}

BOOL TranslateMessage(const MSG *msg) {
  if (msg == nullptr) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      Queue *q = current_queue().get();
      WORD chars[2] = {0, 0};
      UINT scan = (static_cast<UINT>(msg->lParam) >> 16) & 0xff;
      int n = ToAscii(static_cast<UINT>(msg->wParam), scan, q->key_state, chars, 0);
      if (n == 1)
        PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, chars[0] & 0xff, msg->lParam);
      return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
  }
}

VOID PostQuitMessage(int exit_code) {
  Queue *q = current_queue().get();
  std::lock_guard<std::mutex> guard(q->lock);
  q->quit = true;
  q->quit_code = exit_code;
}

LONG GetMessageTime(void) { return static_cast<LONG>(current_queue()->msg_time); }

DWORD GetMessagePos(void) {
  Queue *q = current_queue().get();
  return static_cast<DWORD>(MAKELONG(q->msg_pos.x, q->msg_pos.y));
}

BOOL InSendMessage(void) { return current_queue()->in_send > 0 ? TRUE : FALSE; }

DWORD GetQueueStatus(UINT flags) {
  Queue *q = current_queue().get();
  screen().wait(q, 0);
  DWORD status = 0;
  {
    std::lock_guard<std::mutex> guard(q->lock);
    if (!q->posted.empty() || q->quit) status |= QS_POSTMESSAGE;
    if (!q->cross_sends.empty()) status |= QS_SENDMESSAGE;
  }
  for (const MSG &m : q->input)
    status |= (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ? QS_KEY
              : m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE ? QS_MOUSEMOVE
                                                                        : QS_MOUSEBUTTON;
  if (hw_input_pending()) status |= QS_INPUT;
  if (q->paint_count > 0) status |= QS_PAINT;
  if (next_timer_due(q) <= now_ms()) status |= QS_TIMER;
  status &= flags;
  return (status << 16) | status;
}

BOOL GetInputState(void) { return (GetQueueStatus(QS_INPUT) & QS_INPUT) != 0; }

// ---- trace ----

void plat_trace_start(void) {
  TraceState &t = trace();
  std::lock_guard<std::mutex> guard(t.lock);
  t.entries.clear();
  t.on = true;
}

void plat_trace_stop(void) {
  TraceState &t = trace();
  std::lock_guard<std::mutex> guard(t.lock);
  t.on = false;
}

void plat_trace_clear(void) {
  TraceState &t = trace();
  std::lock_guard<std::mutex> guard(t.lock);
  t.entries.clear();
}

UINT plat_trace_count(void) {
  TraceState &t = trace();
  std::lock_guard<std::mutex> guard(t.lock);
  return static_cast<UINT>(t.entries.size());
}

BOOL plat_trace_get(UINT index, PLAT_TRACE_ENTRY *entry) {
  TraceState &t = trace();
  std::lock_guard<std::mutex> guard(t.lock);
  if (entry == nullptr || index >= t.entries.size()) return FALSE;
  *entry = t.entries[index];
  return TRUE;
}

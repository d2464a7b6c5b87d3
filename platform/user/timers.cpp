// Timers of a thread's queue. A timer only marks itself due; the WM_TIMER
// message is made up when the queue has nothing else to give (see the fetch
// order in messages.cpp), and the timer's next time is counted from the
// moment its message is taken, so a slow handler never piles up timer
// messages.
#include <algorithm>
#include <climits>

#include "platform/user/user.h"

namespace plat::user {

namespace {

// The system's bounds of a timer's period.
constexpr UINT kMinPeriod = 10;
constexpr UINT kMaxPeriod = 0x7fffffff;

}  // namespace

void kill_window_timers(Window *w) {
  auto &t = w->queue->timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer &x) { return x.hwnd == w->handle; }), t.end());
}

uint64_t next_timer_due(Queue *q) {
  uint64_t due = UINT64_MAX;
  for (const Timer &t : q->timers) due = std::min(due, t.due);
  return due;
}

bool take_timer(Queue *q, HWND filter, UINT first, UINT last, bool remove, MSG *out) {
  if (!(first == 0 && last == 0) && !(WM_TIMER >= first && WM_TIMER <= last)) return false;
  uint64_t now = now_ms();
  Timer *best = nullptr;
  for (Timer &t : q->timers) {
    if (t.due > now) continue;
    if (filter != nullptr && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
    if (best == nullptr || t.due < best->due) best = &t;
  }
  if (best == nullptr) return false;
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now), cursor_pos()};
  if (remove) best->due = now + best->period;
  return true;
}

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  Queue *q = current_queue().get();
  if (hwnd != nullptr) {
    Window *w = win_get(hwnd);
    if (w == nullptr) return 0;
    if (w->queue.get() != q) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  UINT period = std::clamp(elapse, kMinPeriod, kMaxPeriod);
  uint64_t due = now_ms() + period;
  // The same window and id replace the earlier timer.
  for (Timer &t : q->timers) {
    if (t.hwnd == hwnd && t.id == id && (hwnd != nullptr || id != 0)) {
      t.period = period;
      t.due = due;
      t.proc = proc;
      return hwnd != nullptr ? (id != 0 ? id : 1) : id;
    }
  }
  if (hwnd == nullptr) {
    // A thread timer gets an id of its own.
    do {
      id = ++q->next_thread_timer;
    } while (std::any_of(q->timers.begin(), q->timers.end(), [&](const Timer &t) { return t.hwnd == nullptr && t.id == id; }));
  }
  q->timers.push_back(Timer{hwnd, id, period, due, proc});
  return hwnd != nullptr ? (id != 0 ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  Queue *q = current_queue().get();
  auto &t = q->timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer &x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) {
    SetLastError(hwnd != nullptr && !IsWindow(hwnd) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t.erase(it);
  // A WM_TIMER already taken but not yet dispatched stays; one not yet made
  // will not come.
  return TRUE;
}

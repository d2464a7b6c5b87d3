// Window hooks: chains of filter procedures per hook type, newest first,
// each for one thread or (thread 0) for every thread of the process. The
// message fetch calls WH_GETMESSAGE for every message it hands out and
// WH_MOUSE / WH_KEYBOARD for mouse and key messages, which a hook may
// discard; the menu loop calls WH_MSGFILTER through CallMsgFilterA. A hook
// may unhook itself (or any other) while it runs: a chain is a copy taken
// when the call starts, and each hook is checked to be still there before
// it is called.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/user/user.h"

namespace plat::user {

namespace {

struct Hook {
  HHOOK handle = nullptr;
  int type = 0;
  HOOKPROC proc = nullptr;
  DWORD thread = 0;  // 0: every thread
};

struct Hooks {
  std::mutex lock;
  std::vector<Hook> list;  // newest first
  uintptr_t next = 1;
};

Hooks &hooks() {
  static Hooks h;
  return h;
}

bool served(int type) {
  return type == WH_MOUSE || type == WH_KEYBOARD || type == WH_GETMESSAGE || type == WH_MSGFILTER;
}

// The hooks of a type that apply to this thread, newest first.
std::vector<Hook> chain_of(int type) {
  Hooks &h = hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  DWORD me = GetCurrentThreadId();
  std::vector<Hook> out;
  for (const Hook &k : h.list)
    if (k.type == type && (k.thread == 0 || k.thread == me)) out.push_back(k);
  return out;
}

bool registered(HHOOK handle) {
  Hooks &h = hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  for (const Hook &k : h.list)
    if (k.handle == handle) return true;
  return false;
}

// The rest of the chain of each hook running on this thread, innermost
// last: CallNextHookEx goes on from there, as the system does, so a hook
// that unhooked itself can still pass the call on.
thread_local std::vector<std::vector<Hook>> t_rest;

LRESULT call_from(std::vector<Hook> chain, int code, WPARAM wp, LPARAM lp) {
  while (!chain.empty() && !registered(chain.front().handle)) chain.erase(chain.begin());
  if (chain.empty()) return 0;
  Hook k = chain.front();
  chain.erase(chain.begin());
  t_rest.push_back(std::move(chain));
  LRESULT r = k.proc(code, wp, lp);
  t_rest.pop_back();
  return r;
}

LRESULT call_chain(int type, int code, WPARAM wp, LPARAM lp) { return call_from(chain_of(type), code, wp, lp); }

bool any_hook(int type) { return !chain_of(type).empty(); }

}  // namespace

bool hooks_filter_message(MSG *m, bool removed) {
  if (any_hook(WH_GETMESSAGE))
    call_chain(WH_GETMESSAGE, HC_ACTION, removed ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(m));
  int code = removed ? HC_ACTION : HC_NOREMOVE;
  bool mouse = (m->message >= WM_MOUSEFIRST && m->message <= WM_MOUSELAST) ||
               (m->message >= WM_NCMOUSEMOVE && m->message <= WM_NCMBUTTONDBLCLK);
  if (mouse && any_hook(WH_MOUSE)) {
    MOUSEHOOKSTRUCT mh{};
    mh.pt = m->pt;
    mh.hwnd = m->hwnd;
    mh.wHitTestCode = m->message >= WM_MOUSEFIRST ? HTCLIENT : static_cast<UINT>(m->wParam);
    return call_chain(WH_MOUSE, code, m->message, reinterpret_cast<LPARAM>(&mh)) != 0;
  }
  bool key = m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST;
  if (key && m->message != WM_CHAR && m->message != WM_SYSCHAR && m->message != WM_DEADCHAR &&
      m->message != WM_SYSDEADCHAR && any_hook(WH_KEYBOARD))
    return call_chain(WH_KEYBOARD, code, m->wParam, m->lParam) != 0;
  return false;
}

}  // namespace plat::user

using namespace plat::user;

HHOOK SetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE, DWORD thread) {
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!served(type)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  Hooks &h = hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  // Hook handles count up and are never reused, so a stale one is refused.
  HHOOK handle = reinterpret_cast<HHOOK>((h.next++ << 4) | 0x6);
  h.list.insert(h.list.begin(), Hook{handle, type, proc, thread});
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  Hooks &h = hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  for (auto it = h.list.begin(); it != h.list.end(); ++it)
    if (it->handle == hook) {
      h.list.erase(it);
      return TRUE;
    }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wp, LPARAM lp) {
  // The chain goes on after the hook running on this thread, whichever
  // handle the caller names.
  if (t_rest.empty()) return 0;
  return call_from(t_rest.back(), code, wp, lp);
}

BOOL CallMsgFilterA(LPMSG msg, int code) {
  if (msg == nullptr) return FALSE;
  return call_chain(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0 ? TRUE : FALSE;
}

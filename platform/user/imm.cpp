// Input contexts of the input method manager. There is no input method on
// this system: a context only keeps what is set on it (open status,
// conversion and sentence modes), so code that switches an input method on
// and off runs and reads back what it set. Each thread has one default
// context, associated with every window until ImmAssociateContext gives the
// window another one or none.
#include "platform/imm.h"

#include <mutex>
#include <set>

#include "platform/user/user.h"

struct HIMC__ {
  BOOL open = FALSE;
  DWORD conversion = IME_CMODE_ALPHANUMERIC;
  DWORD sentence = IME_SMODE_NONE;
};

namespace {

using namespace plat::user;

std::mutex &contexts_lock() {
  static std::mutex m;
  return m;
}

std::set<HIMC> &contexts() {
  static std::set<HIMC> known;
  return known;
}

HIMC default_context() {
  thread_local HIMC__ context;
  std::lock_guard<std::mutex> guard(contexts_lock());
  contexts().insert(&context);
  return &context;
}

HIMC known(HIMC context) {
  if (context == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(contexts_lock());
  return contexts().count(context) != 0 ? context : nullptr;
}

}  // namespace

HIMC ImmGetContext(HWND hwnd) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return nullptr;
  return w->imm_associated ? static_cast<HIMC>(w->imm_context) : default_context();
}

BOOL ImmReleaseContext(HWND hwnd, HIMC) {
  return win_from_handle(hwnd) != nullptr ? TRUE : FALSE;
}

HIMC ImmAssociateContext(HWND hwnd, HIMC context) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return nullptr;
  HIMC before = w->imm_associated ? static_cast<HIMC>(w->imm_context) : default_context();
  w->imm_associated = true;
  w->imm_context = known(context);
  return before;
}

BOOL ImmGetOpenStatus(HIMC context) {
  HIMC c = known(context);
  return c != nullptr ? c->open : FALSE;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
  HIMC c = known(context);
  if (c == nullptr) return FALSE;
  c->open = open != FALSE ? TRUE : FALSE;
  return TRUE;
}

BOOL ImmGetConversionStatus(HIMC context, LPDWORD conversion, LPDWORD sentence) {
  HIMC c = known(context);
  if (c == nullptr) return FALSE;
  if (conversion != nullptr) *conversion = c->conversion;
  if (sentence != nullptr) *sentence = c->sentence;
  return TRUE;
}

BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence) {
  HIMC c = known(context);
  if (c == nullptr) return FALSE;
  c->conversion = conversion;
  c->sentence = sentence;
  return TRUE;
}
